/*
 * Lays out an array's element chips for the Variables tab in one of two modes, chosen by the
 * element count. Up to LIMITE_FLUIDO elements, every chip keeps its own measured text and
 * position, and the chips wrap like words. Beyond that, chips sit in equal cells, so rows and
 * columns come from the count alone, and texts are built only for the rows in the requested band.
 * preparar must run before visibles each frame, because visibles reads the mode, chip height, cell
 * width, columns and count that preparar stores. MemoriaVariables stamps each array it hands out
 * with the frame counter, and podar drops arrays left unstamped along with their folds.
 */
#include "marco/chips_arreglo.hpp"

#include <algorithm>
#include <cmath>

#include "marco/panel_derecho_logica.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Decimal digits of n, with 0 counting as one: 999 gives 3 and 1000 gives 4.
std::size_t digitos(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// The text width rounded up, plus padding on both sides: a 20.3-point text gives 21 + 14 = 35.
float ancho_chip(const MedidorChips& medir, std::string_view texto) {
    return std::ceil(medir(texto)) + 2.0f * RELLENO_CHIP_X;
}

}  // namespace

// An empty `texto` means never built, so a fresh Texto always builds. Otherwise nothing is rebuilt
// while the element is unchanged. Returns whether it built, and counts each build in construidos_.
bool ChipsArreglo::al_dia(Texto& t, std::size_t i, const std::optional<std::string>& e, const MedidorChips& medir,
                          float maximo) {
    if (!t.texto.empty() && t.elemento == e) return false;
    t.elemento = e;
    t.texto = texto_chip(i, e);
    t.completo.clear();
    t.cortado = false;
    t.ancho = ancho_chip(medir, t.texto);
    if (t.ancho > maximo) {
        // The longest cut (whole characters and "…") that fits the cell.
        t.completo = t.texto;
        t.texto = elidir(t.completo, maximo, [&](std::string_view s) { return ancho_chip(medir, s); });
        // Keeps the width within the cell even if the elided text still measures wider.
        t.ancho = std::min(maximo, ancho_chip(medir, t.texto));
        t.cortado = true;
    }
    ++construidos_;
    return true;
}

std::size_t ChipsArreglo::preparar(const FuenteChips& f, float ancho, float alto_chip, const MedidorChips& medir) {
    // The count alone picks the mode: 512 elements flow, 513 go to cells.
    const bool fluido = f.n <= LIMITE_FLUIDO;
    const float paso_y = alto_chip + SEPARACION_CHIPS;
    std::size_t nuevos = 0;
    // Positions and kept texts depend on the mode and chip height, so a change to either starts
    // them over.
    if (fluido != fluido_ || alto_chip != alto_chip_) {
        todos_.clear();
        vistos_.clear();
    }
    fluido_ = fluido;
    alto_chip_ = alto_chip;
    if (fluido) {
        // Every chip by its own width; only changed elements are measured again.
        bool mover = ancho != ancho_ || f.n != n_;
        todos_.resize(f.n);
        for (std::size_t i = 0; i < f.n; ++i) {
            if (al_dia(todos_[i], i, f.elemento(i), medir, 1e30f)) {
                ++nuevos;
                mover = true;
            }
        }
        if (mover) {
            float x = 0, y = 0;
            for (Texto& t : todos_) {
                // Wraps only when x > 0, so a chip wider than the whole row still sits alone at a
                // row start.
                if (x > 0 && x + t.ancho > ancho) {
                    x = 0;
                    y += paso_y;
                }
                t.x = x;
                t.y = y;
                x += t.ancho + SEPARACION_CHIPS;
            }
            // The last row's top plus one chip: three rows of 20-point chips give y = 48 and a
            // height of 68.
            alto_ = todos_.empty() ? 0.0f : y + alto_chip;
        }
    } else {
        // Cells of one width: the widest index and a sample element.
        const std::size_t d = digitos(f.n - 1);
        if (d != digitos_ || celda_ <= 0) {
            digitos_ = d;
            celda_ = ancho_chip(medir, texto_chip(f.n - 1, std::string(MUESTRA_CELDA)));
            vistos_.clear();
        }
        // n cells fit when n·celda + (n−1)·sep ≤ ancho. With ancho 300, celda 70 and sep 4, 304 /
        // 74 = 4.1 gives 4 columns, never fewer than 1.
        columnas_ = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::floor((ancho + SEPARACION_CHIPS) / (celda_ + SEPARACION_CHIPS))));
        const std::size_t filas = (f.n + columnas_ - 1) / columnas_;
        // Rows times the step, minus the gap after the last row.
        alto_ = static_cast<float>(filas) * paso_y - SEPARACION_CHIPS;
    }
    ancho_ = ancho;
    n_ = f.n;
    return nuevos;
}

std::vector<ChipVisible> ChipsArreglo::visibles(const FuenteChips& f, float y0, float y1,
                                                const MedidorChips& medir) {
    std::vector<ChipVisible> r;
    const float paso_y = alto_chip_ + SEPARACION_CHIPS;
    const auto chip = [&](std::size_t i, const Texto& t, float x, float y) {
        r.push_back({i, x, y, t.ancho, &t.texto, t.cortado ? &t.completo : nullptr, t.elemento.has_value()});
    };
    if (fluido_) {
        for (std::size_t i = 0; i < todos_.size(); ++i) {
            const Texto& t = todos_[i];
            if (t.y + alto_chip_ > y0 && t.y < y1) chip(i, t, t.x, t.y);
        }
        return r;
    }
    // An empty band, or one wholly above or below the chips, shows nothing and drops every kept
    // text.
    if (n_ == 0 || !(y1 > y0) || !(y1 > 0) || !(y0 < alto_)) {
        vistos_.clear();
        return r;
    }
    const std::size_t filas = (n_ + columnas_ - 1) / columnas_;
    // With a step of 24 and the band [50, 130), rows 2 to 5 are shown: floor(2.08) = 2 and
    // ceil(5.42) = 6, with the upper bound clamped to the row count.
    const auto fila0 = static_cast<std::size_t>(std::max(0.0f, std::floor(y0 / paso_y)));
    const std::size_t fila1 = std::min(filas, static_cast<std::size_t>(std::ceil(y1 / paso_y)));
    // Texts still on show are moved over and the rest are discarded, so memory follows the band
    // and not the array.
    std::unordered_map<std::size_t, Texto> siguen;
    for (std::size_t fila = fila0; fila < fila1; ++fila) {
        for (std::size_t c = 0; c < columnas_; ++c) {
            const std::size_t i = fila * columnas_ + c;
            if (i >= n_) break;
            auto it = vistos_.find(i);
            Texto t = it != vistos_.end() ? std::move(it->second) : Texto{};
            al_dia(t, i, f.elemento(i), medir, celda_);
            siguen.emplace(i, std::move(t));
        }
    }
    vistos_ = std::move(siguen);
    r.reserve(vistos_.size());
    // A second pass, so the pointers are taken from the final map.
    for (std::size_t fila = fila0; fila < fila1; ++fila) {
        for (std::size_t c = 0; c < columnas_; ++c) {
            const std::size_t i = fila * columnas_ + c;
            if (i >= n_) break;
            chip(i, vistos_.at(i), static_cast<float>(c) * (celda_ + SEPARACION_CHIPS),
                 static_cast<float>(fila) * paso_y);
        }
    }
    return r;
}

// The user's choice wins; without one, arrays over 512 elements start folded.
bool MemoriaVariables::plegado(const Vista& c, std::size_t n) const {
    auto it = plegados.find(c);
    return it != plegados.end() ? it->second : n > LIMITE_PLEGADO;
}

// Stores the flip of the effective state: the first toggle of a 600-element array stores false.
// The name is copied into a Clave only on insertion.
void MemoriaVariables::alternar(const Vista& c, std::size_t n) {
    const bool ahora = !plegado(c, n);
    auto it = plegados.find(c);
    if (it == plegados.end()) it = plegados.emplace(Clave(c.first, c.second), ahora).first;
    it->second = ahora;
}

// Stamps the array with the current frame so podar keeps it.
ChipsArreglo& MemoriaVariables::chips(const Vista& c) {
    auto it = arreglos.find(c);
    if (it == arreglos.end()) it = arreglos.emplace(Clave(c.first, c.second), Arreglo{}).first;
    it->second.marco = marco;
    return it->second.chips;
}

// Arrays go first, so folds are then kept only for arrays still on show.
void MemoriaVariables::podar() {
    std::erase_if(arreglos, [&](const auto& e) { return e.second.marco != marco; });
    std::erase_if(plegados, [&](const auto& e) { return !arreglos.contains(e.first); });
}

// The frame counter and semilla are left as they are.
void MemoriaVariables::olvidar() {
    arreglos.clear();
    plegados.clear();
    cambiadas.clear();
    actual_visto.clear();
    anterior_visto.clear();
}

std::string texto_longitud(std::size_t n) {
    return n == 1 ? std::string("1 elemento") : texto_numero(n) + " elementos";
}

}  // namespace tolvani
