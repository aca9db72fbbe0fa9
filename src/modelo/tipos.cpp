/*
 * Builds and inspects the editable program model: fresh identifiers from the clock and a
 * process-wide counter, a new program holding its Main function, new blocks whose kind starts from
 * tipo_por_omision, deep copies, a block's child lists by branch, and the names of data, return
 * and block kinds. nuevo_programa and nuevo_bloque both take their ids from nuevo_id, which feeds
 * the time and the counter into id_de. The name and label functions index tables by enum value, so
 * the tables' order must match the enums'.
 */
#include "modelo/tipos.hpp"

#include <atomic>
#include <chrono>

namespace tolvani {

namespace bloque {
// Equality recurses through the child lists: comparing two vectors of Bloque uses Bloque's
// defaulted ==, which compares each kind in turn.
bool Si::operator==(const Si& o) const { return cond == o.cond && yes == o.yes && no == o.no; }
bool Mientras::operator==(const Mientras& o) const { return cond == o.cond && body == o.body; }
bool HacerMientras::operator==(const HacerMientras& o) const {
    return cond == o.cond && body == o.body;
}
bool Para::operator==(const Para& o) const {
    return variable == o.variable && from == o.from && to == o.to && step == o.step &&
           body == o.body;
}
}  // namespace bloque

namespace {
// Shared by every thread; each nuevo_id call takes the next value, so two calls in the same 100 ns
// tick still pass id_de different n.
std::atomic<std::uint64_t> CONTADOR_IDS{0};
}

IdBloque id_de(std::uint64_t t, std::uint64_t n) {
    // Multiplying n spreads consecutive counter values over the word before the xor with the time;
    // the shifts and the multiply then mix the bits further.
    std::uint64_t c = t ^ (n * 0x9E3779B97F4A7C15ull);
    c ^= c >> 33;
    c *= 0xff51afd7ed558ccdull;
    c ^= c >> 33;
    static constexpr char DIGITOS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Eight base-36 digits, least significant first; 36^8 is below 2^64, so the part of c above
    // them is dropped.
    IdBloque id(8, '0');
    for (int i = 0; i < 8; ++i) {
        id[i] = DIGITOS[c % 36];
        c /= 36;
    }
    return id;
}

IdBloque nuevo_id() {
    // Nanoseconds since 1970 at 100 ns resolution; a clock before 1970 counts as 0.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::uint64_t t = ns < 0 ? 0 : static_cast<std::uint64_t>(ns / 100) * 100;
    std::uint64_t n = CONTADOR_IDS.fetch_add(1, std::memory_order_seq_cst);
    return id_de(t, n);
}

Programa nuevo_programa() {
    Programa p;
    p.format = "tolvani";
    p.version = 1;
    p.title = "Programa sin título";
    Funcion main;
    main.id = nuevo_id();
    main.name = "Main";
    p.functions.push_back(std::move(main));
    return p;
}

// Comentario breaks out to the shared return, which also answers any value outside the enum.
TipoBloque tipo_por_omision(IndiceTipo t) {
    switch (t) {
        case IndiceTipo::Declarar: return bloque::Declarar{"", TipoDato::Integer, false, "10"};
        case IndiceTipo::Asignar: return bloque::Asignar{};
        case IndiceTipo::Entrada: return bloque::Entrada{"", "", true};
        case IndiceTipo::Salida: return bloque::Salida{"", true};
        case IndiceTipo::Si: return bloque::Si{};
        case IndiceTipo::Mientras: return bloque::Mientras{};
        case IndiceTipo::HacerMientras: return bloque::HacerMientras{};
        case IndiceTipo::Para: return bloque::Para{"", "1", "10", "1", {}};
        case IndiceTipo::Llamar: return bloque::Llamar{};
        case IndiceTipo::Comentario: break;
    }
    return bloque::Comentario{};
}

Bloque nuevo_bloque(IndiceTipo tipo) {
    Bloque b;
    b.tipo = tipo_por_omision(tipo);
    b.id = nuevo_id();
    return b;
}

// The types are plain values: a copy is a deep copy.
Programa clonar_programa(const Programa& p) { return p; }
Funcion clonar_funcion(const Funcion& f) { return f; }
std::vector<Param> clonar_params(const std::vector<Param>& ps) { return ps; }
std::vector<Bloque> clonar_bloques(const std::vector<Bloque>& bs) { return bs; }
Bloque clonar_bloque(const Bloque& b) { return b; }

// Reuses the const overload; the pointer it returns points into b, which the caller holds as
// non-const.
std::vector<Bloque>* lista_hija(Bloque& b, Rama r) {
    return const_cast<std::vector<Bloque>*>(lista_hija(static_cast<const Bloque&>(b), r));
}

const std::vector<Bloque>* lista_hija(const Bloque& b, Rama r) {
    // Each kind answers only its own branches: Si gives yes for Verdadero and no for Falso but
    // null for Cuerpo, the loops give body only for Cuerpo, and every other kind gives null.
    const bool cuerpo = r == Rama::Cuerpo;
    switch (b.indice()) {
        case IndiceTipo::Si: {
            const auto* si = b.como<bloque::Si>();
            if (r == Rama::Verdadero) return &si->yes;
            if (r == Rama::Falso) return &si->no;
            return nullptr;
        }
        case IndiceTipo::Mientras: return cuerpo ? &b.como<bloque::Mientras>()->body : nullptr;
        case IndiceTipo::HacerMientras: return cuerpo ? &b.como<bloque::HacerMientras>()->body : nullptr;
        case IndiceTipo::Para: return cuerpo ? &b.como<bloque::Para>()->body : nullptr;
        case IndiceTipo::Declarar:
        case IndiceTipo::Asignar:
        case IndiceTipo::Entrada:
        case IndiceTipo::Salida:
        case IndiceTipo::Llamar:
        case IndiceTipo::Comentario: break;
    }
    return nullptr;
}

const char* nombre_tipo_dato(TipoDato t) {
    // Indexed by the enum's value, so the entries follow TipoDato's declared order.
    static const char* const N[] = {"Entero", "Real", "Cadena", "Lógico"};
    return N[static_cast<int>(t)];
}
// The tables hold literals, so their views end in a NUL.
const char* etiqueta_tipo_dato(TipoDato t) { return NOMBRES_TIPO_DATO[static_cast<int>(t)].data(); }
const char* etiqueta_tipo_retorno(TipoRetorno t) { return NOMBRES_TIPO_RETORNO[static_cast<int>(t)].data(); }
const char* etiqueta_tipo_bloque(IndiceTipo t) { return fila_tipo(t).etiqueta.data(); }
const char* nombre_tipo_bloque(IndiceTipo t) { return fila_tipo(t).nombre.data(); }

}  // namespace tolvani
