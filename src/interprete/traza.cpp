// The trace entries as both sides of a run hold them: written when read.
#include "interprete/estado.hpp"

namespace tolvani {

// Keeps the function name and block text in a shared Propios block, so the record's block pointer
// and the name pointer stay valid in every copy of the entry, however the entry is moved.
EntradaTraza::EntradaTraza(std::string funcion, std::string texto, std::string bloque, std::uint64_t paso_,
                           TipoTraza tipo_)
    : paso(paso_), tipo(tipo_),
      propios_(std::make_shared<const Propios>(Propios{std::move(funcion), std::move(bloque)})) {
    registro.tipo = tipo_;
    registro.valor = std::move(texto);
    registro.bloque = &propios_->bloque;
    nombre = &propios_->funcion;
}

EntradaTraza::EntradaTraza(RegistroTraza r, const std::string* funcion, std::uint64_t paso_)
    : paso(paso_), tipo(r.tipo), registro(std::move(r)), nombre(funcion) {}

const std::string& EntradaTraza::texto() const {
    // Formats the record on the first read and caches the result; the cache is shared, so copies
    // made after that read reuse the text.
    if (!texto_) texto_ = std::make_shared<const std::string>(texto_registro(registro));
    return *texto_;
}

// Unlike texto(), this appends without caching: a formatted text is reused if present, and
// otherwise the record is written straight into destino with the citations.
void EntradaTraza::escribir_texto(std::string& destino, CitasPrograma* citas) const {
    if (texto_) destino += *texto_;
    else escribir_registro(registro, destino, citas);
}

const std::string& EntradaTraza::funcion() const {
    static const std::string ninguna;
    return nombre ? *nombre : ninguna;
}

// Drops the record's text and data, then points the cache at one shared empty string, so texto()
// returns "" and escribir_texto appends nothing from then on.
void EntradaTraza::soltar() {
    static const auto vacio = std::make_shared<const std::string>();
    std::string().swap(registro.valor);
    registro.dato = Valor();
    texto_ = vacio;  // an empty text from now on
}

// Compares formatted texts, not records, so comparing may format both entries; two entries whose
// records differ but read the same are equal.
bool EntradaTraza::operator==(const EntradaTraza& o) const {
    return paso == o.paso && tipo == o.tipo && bloque() == o.bloque() && funcion() == o.funcion() &&
           texto() == o.texto();
}

}  // namespace tolvani
