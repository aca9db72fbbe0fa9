#include "app/documento_app.hpp"

#include "modelo/documento.hpp"
#include "modelo/lectura.hpp"

namespace tolvani {

std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error) {
    ProgramaLeido leido = leer_programa(texto);
    if (!leido.programa) error = std::move(leido.error);
    return std::move(leido.programa);
}

std::optional<Programa> leer_documento(const std::filesystem::path& ruta, std::string& error) {
    std::string texto;
    if (!leer_texto_utf8(ruta, texto, error)) return std::nullopt;
    return documento_a_programa(texto, error);
}

std::string programa_a_documento(const Programa& p) { return programa_a_json(p); }

}  // namespace tolvani
