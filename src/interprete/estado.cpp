#include "interprete/estado.hpp"

#include <atomic>

namespace tolvani {

TextosElementos::TextosElementos(std::vector<Texto> textos) : n_(textos.size()) {
    auto trozos = std::make_shared<Trozos>();
    trozos->reserve((n_ + TROZO - 1) / TROZO);
    for (std::size_t i = 0; i < n_; i += TROZO) {
        const std::size_t fin = std::min(n_, i + TROZO);
        trozos->push_back(std::make_shared<Trozo>(std::make_move_iterator(textos.begin() + i),
                                                  std::make_move_iterator(textos.begin() + fin)));
    }
    trozos_ = std::move(trozos);
}

TextosElementos TextosElementos::vacios(std::size_t n) {
    TextosElementos t;
    t.n_ = n;
    auto trozos = std::make_shared<Trozos>();
    trozos->reserve((n + TROZO - 1) / TROZO);
    for (std::size_t i = 0; i < n; i += TROZO) trozos->push_back(std::make_shared<Trozo>(std::min(TROZO, n - i)));
    t.trozos_ = std::move(trozos);
    return t;
}

std::vector<TextosElementos::Texto> TextosElementos::a_vector() const {
    std::vector<Texto> v;
    v.reserve(n_);
    for (const auto& t : *this) v.push_back(t);
    return v;
}

bool TextosElementos::operator==(const TextosElementos& o) const {
    if (n_ != o.n_) return false;
    if (trozos_ == o.trozos_) return true;
    for (std::size_t i = 0; i < n_; ++i)
        if ((*this)[i] != o[i]) return false;
    return true;
}

const PilaVista::Niveles& PilaVista::vacia() {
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

void TextosElementos::fijar(std::size_t i, Texto t) {
    if (!unico(trozos_)) trozos_ = std::make_shared<Trozos>(*trozos_);
    // Objects behind these pointers were created non-const by this class.
    auto& trozos = const_cast<Trozos&>(*trozos_);
    auto& trozo = trozos[i / TROZO];
    if (!unico(trozo)) trozo = std::make_shared<Trozo>(*trozo);
    const_cast<Trozo&>(*trozo)[i % TROZO] = std::move(t);
}

}  // namespace tolvani
