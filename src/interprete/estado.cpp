/*
 * Builds and edits the copy-on-write tree behind TextosElementos. The constructors cut texts into
 * leaves of TROZO each, and desde_hojas stacks parent levels over those leaves until one root
 * remains. fijar copies only the shared nodes on one element's path before writing into it, so
 * older snapshots keep their contents. Full leaves whose texts are all unset are built once and
 * shared. Also holds the empty fallback that PilaVista reads through.
 */
#include "interprete/estado.hpp"

#include <atomic>

namespace tolvani {

// Each pass groups the current level into parents of up to TROZO children, and niveles_ counts the
// passes plus the leaf level. For 5000 texts there are 79 leaves, then 2 nodes, then one root, so
// niveles_ is 3.
TextosElementos TextosElementos::desde_hojas(std::vector<std::shared_ptr<const Nodo>> nivel, std::size_t n) {
    TextosElementos t;
    t.n_ = n;
    // An empty set keeps a null root and one level, so operator[] and fijar have no node to reach.
    if (n == 0) return t;
    t.niveles_ = 1;
    while (nivel.size() > 1) {
        std::vector<std::shared_ptr<const Nodo>> arriba;
        arriba.reserve((nivel.size() + TROZO - 1) / TROZO);
        for (std::size_t i = 0; i < nivel.size(); i += TROZO) {
            auto nodo = std::make_shared<Nodo>();
            const std::size_t fin = std::min(nivel.size(), i + TROZO);
            nodo->hijos.assign(std::make_move_iterator(nivel.begin() + static_cast<std::ptrdiff_t>(i)),
                               std::make_move_iterator(nivel.begin() + static_cast<std::ptrdiff_t>(fin)));
            arriba.push_back(std::move(nodo));
        }
        nivel = std::move(arriba);
        t.niveles_ += 1;
    }
    t.raiz_ = std::move(nivel.front());
    return t;
}

TextosElementos::TextosElementos(std::vector<Texto> textos) {
    const std::size_t n = textos.size();
    std::vector<std::shared_ptr<const Nodo>> hojas;
    hojas.reserve((n + TROZO - 1) / TROZO);
    // Leaves are cut in order, TROZO texts each, and the last one holds the remainder.
    for (std::size_t i = 0; i < n; i += TROZO) {
        auto hoja = std::make_shared<Nodo>();
        const std::size_t fin = std::min(n, i + TROZO);
        hoja->hojas.assign(std::make_move_iterator(textos.begin() + static_cast<std::ptrdiff_t>(i)),
                           std::make_move_iterator(textos.begin() + static_cast<std::ptrdiff_t>(fin)));
        hojas.push_back(std::move(hoja));
    }
    *this = desde_hojas(std::move(hojas), n);
}

namespace {
// Leaves for n texts; a whole leaf whose texts are all unset (`vacia`) is one
// leaf shared by all such places.
template <class Nodo, class Vacia, class Llenar>
std::vector<std::shared_ptr<const Nodo>> hojas_compartiendo_vacias(std::size_t n, std::size_t trozo, Vacia vacia,
                                                                   Llenar llenar) {
    // Only the first full leaf found empty becomes the shared one; later full empty runs reuse it,
    // while a partial last leaf is always built on its own. For vacios(200), three runs of 64
    // share one leaf and the last 8 texts get another.
    std::shared_ptr<const Nodo> compartida;
    std::vector<std::shared_ptr<const Nodo>> hojas;
    hojas.reserve((n + trozo - 1) / trozo);
    for (std::size_t i = 0; i < n; i += trozo) {
        const std::size_t fin = std::min(n, i + trozo);
        const bool entera = fin - i == trozo;
        if (entera && compartida && vacia(i, fin)) {
            hojas.push_back(compartida);
            continue;
        }
        auto hoja = std::make_shared<Nodo>();
        hoja->hojas.resize(fin - i);
        llenar(hoja->hojas, i);
        if (entera && !compartida && vacia(i, fin)) compartida = hoja;
        hojas.push_back(std::move(hoja));
    }
    return hojas;
}
}  // namespace

TextosElementos TextosElementos::vacios(std::size_t n) {
    return desde_hojas(hojas_compartiendo_vacias<Nodo>(
                           n, TROZO, [](std::size_t, std::size_t) { return true; }, [](auto&, std::size_t) {}),
                       n);
}

TextosElementos TextosElementos::de_elementos(const AlmacenArreglo& elementos) {
    const std::size_t n = elementos.size();
    // Equal chunk sizes make each leaf cover exactly one of the store's chunks, so
    // trozo_tocado(desde) answers for the whole leaf.
    static_assert(TROZO == AlmacenArreglo::TROZO);
    // Runs never stored into are not read at all.
    auto vacia = [&](std::size_t desde, std::size_t hasta) {
        if (!elementos.trozo_tocado(desde)) return true;
        for (std::size_t k = desde; k < hasta; ++k)
            if (elementos[k]) return false;
        return true;
    };
    auto llenar = [&](std::vector<Texto>& hojas, std::size_t desde) {
        if (!elementos.trozo_tocado(desde)) return;
        for (std::size_t k = 0; k < hojas.size(); ++k)
            if (const Elemento& e = elementos[desde + k]) hojas[k] = valor_a_texto_citado(*e);
    };
    return desde_hojas(hojas_compartiendo_vacias<Nodo>(n, TROZO, vacia, llenar), n);
}

std::vector<TextosElementos::Texto> TextosElementos::a_vector() const {
    std::vector<Texto> v;
    v.reserve(n_);
    for (const auto& t : *this) v.push_back(t);
    return v;
}

bool TextosElementos::operator==(const TextosElementos& o) const {
    if (n_ != o.n_) return false;
    // A shared root with an equal size means equal contents without reading; otherwise every
    // element is compared in order.
    if (raiz_ == o.raiz_) return true;
    for (std::size_t i = 0; i < n_; ++i)
        if ((*this)[i] != o[i]) return false;
    return true;
}

const PilaVista::Niveles& PilaVista::vacia() {
    // A function-local static, so an empty PilaVista hands out a reference that outlives any
    // instance.
    static const Niveles ninguno;
    return ninguno;
}

namespace {
// True when `p` is held here alone. The acquire fence pairs with the release
// of the last other owner (possibly on the controller's thread), so the
// contents may be changed in place.
template <class T>
bool unico(const std::shared_ptr<T>& p) {
    if (p.use_count() != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}
}  // namespace

// Walks from the root down, and i must be below size(). At each level a node still shared with a
// snapshot is first copied into its slot, so only the path is copied and its siblings stay shared.
// For i = 5000 with three levels, the path takes child 1, then child 14, then leaf place 8.
void TextosElementos::fijar(std::size_t i, Texto t) {
    std::shared_ptr<const Nodo>* ranura = &raiz_;
    for (unsigned nivel = niveles_ - 1;; --nivel) {
        if (!unico(*ranura)) *ranura = std::make_shared<Nodo>(**ranura);
        // Nodes behind these pointers were created non-const by this class.
        auto& nodo = const_cast<Nodo&>(**ranura);
        if (nivel == 0) {
            nodo.hojas[i % TROZO] = std::move(t);
            return;
        }
        // Six bits of i pick the child at each level, highest level first.
        ranura = &nodo.hijos[(i >> (BITS * nivel)) % TROZO];
    }
}

}  // namespace tolvani
