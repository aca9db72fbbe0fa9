// The maker's addresses, the one list the link opener ever receives, and the
// help's notice line. The addresses stay under the reserved ".example" domain
// until real ones exist.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "modelo/version.hpp"

namespace tolvani {

inline constexpr std::string_view NOMBRE_PROGRAMA = "Tolvani";
inline constexpr std::string_view VERSION_PROGRAMA = VERSION;  // from the project's version
inline constexpr std::string_view NOMBRE_FABRICANTE = "CORVANEL-TEC S.A. de C.V.";

inline constexpr std::string_view SITIO_WEB = "https://tolvani.example/";
inline constexpr std::string_view PAGINA_TERMINOS = "https://tolvani.example/terminos";
inline constexpr std::string_view PAGINA_PRIVACIDAD = "https://tolvani.example/privacidad";
inline constexpr std::string_view CORREO_CONTACTO = "contacto@tolvani.example";

// The help's about block: the notice line under the program's name.
inline constexpr std::string_view AVISO_FABRICANTE =
    "Software educativo de CORVANEL-TEC S.A. de C.V. · Todos los derechos reservados.";

// The host name of an address: what lies between "//" and the next "/".
constexpr std::string_view anfitrion(std::string_view direccion) {
    const std::size_t i = direccion.find("//");
    if (i != std::string_view::npos) direccion.remove_prefix(i + 2);
    return direccion.substr(0, direccion.find('/'));
}

// The links of the about block, in their order: shown text and address.
struct EnlaceSitio {
    std::string_view texto;
    std::string_view direccion;
};
inline constexpr std::array<EnlaceSitio, 3> ENLACES_SITIO = {{
    {anfitrion(SITIO_WEB), SITIO_WEB},
    {"Términos", PAGINA_TERMINOS},
    {"Privacidad", PAGINA_PRIVACIDAD},
}};

// True for an address of the list above (the only ones the opener gets).
constexpr bool es_enlace_del_sitio(std::string_view direccion) {
    for (const EnlaceSitio& e : ENLACES_SITIO)
        if (e.direccion == direccion) return true;
    return false;
}

// The status bar's centred line, in our own words: the year and the maker.
inline constexpr std::string_view ANIO_DERECHOS = "2026";
inline std::string linea_fabricante() {
    return "© " + std::string(ANIO_DERECHOS) + " " + std::string(NOMBRE_FABRICANTE);
}

}  // namespace tolvani
