#include "modelo/json_escritor.hpp"

#include <charconv>

namespace tolvani {

void escribir_cadena_json(std::string& salida, std::string_view texto) {
    static const char hex[] = "0123456789abcdef";
    salida.push_back('"');
    std::size_t tramo = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(texto[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        salida.append(texto.data() + tramo, i - tramo);
        tramo = i + 1;
        switch (c) {
        case '"': salida += "\\\""; break;
        case '\\': salida += "\\\\"; break;
        case '\b': salida += "\\b"; break;
        case '\t': salida += "\\t"; break;
        case '\n': salida += "\\n"; break;
        case '\f': salida += "\\f"; break;
        case '\r': salida += "\\r"; break;
        default:
            salida += "\\u00";
            salida.push_back(hex[c >> 4]);
            salida.push_back(hex[c & 15]);
        }
    }
    salida.append(texto.data() + tramo, texto.size() - tramo);
    salida.push_back('"');
}

std::string volcar_json(const nlohmann::json& valor, bool bonito) {
    return valor.dump(bonito ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EscritorJson::EscritorJson(std::string& salida, bool bonito, int nivel)
    : s_(salida), bonito_(bonito), nivel_(nivel) {}

void EscritorJson::salto() {
    if (!bonito_) return;
    s_.push_back('\n');
    s_.append(static_cast<std::size_t>(nivel_) * 2, ' ');
}

bool EscritorJson::tiene_miembros() const { return !con_miembros_.empty() && con_miembros_.back(); }

void EscritorJson::abrir_objeto() {
    s_.push_back('{');
    con_miembros_.push_back(false);
    ++nivel_;
}

void EscritorJson::cerrar_objeto() {
    --nivel_;
    bool hubo = con_miembros_.back();
    con_miembros_.pop_back();
    if (hubo) salto();
    s_.push_back('}');
}

void EscritorJson::abrir_arreglo() {
    s_.push_back('[');
    con_miembros_.push_back(false);
    ++nivel_;
}

void EscritorJson::cerrar_arreglo() {
    --nivel_;
    bool hubo = con_miembros_.back();
    con_miembros_.pop_back();
    if (hubo) salto();
    s_.push_back(']');
}

void EscritorJson::elemento() {
    if (con_miembros_.back()) s_.push_back(',');
    con_miembros_.back() = true;
    salto();
}

void EscritorJson::clave(std::string_view k) {
    elemento();
    escribir_cadena_json(s_, k);
    s_ += bonito_ ? ": " : ":";
}

void EscritorJson::cadena(std::string_view v) { escribir_cadena_json(s_, v); }

void EscritorJson::booleano(bool b) { s_ += b ? "true" : "false"; }

void EscritorJson::entero(std::uint64_t n) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, n);
    s_.append(b, r.ptr);
}

}  // namespace tolvani
