// The maker's addresses and the maker line. Only addresses written here are
// ever handed to the link opener.
#pragma once

#include <string_view>

namespace tolvani {

inline constexpr std::string_view SITIO_WEB = "https://tolvani.example/";
inline constexpr std::string_view SITIO_TERMINOS = "https://tolvani.example/terminos";
inline constexpr std::string_view SITIO_PRIVACIDAD = "https://tolvani.example/privacidad";
inline constexpr std::string_view CORREO_CONTACTO = "contacto@tolvani.example";

// The status bar's centred line: the year and the maker.
inline constexpr std::string_view LINEA_AUTOR = "© 2026 Tolvani · hecho para aprender a programar";

// The host name of an address: what lies between "//" and the next "/".
constexpr std::string_view anfitrion(std::string_view direccion) {
    const std::size_t i = direccion.find("//");
    if (i != std::string_view::npos) direccion.remove_prefix(i + 2);
    return direccion.substr(0, direccion.find('/'));
}

}  // namespace tolvani
