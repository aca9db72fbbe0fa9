/*
 * Builds the Spanish reasons and notices shown when a file action fails. A system error number
 * becomes the end of a sentence, worded for reading or for writing. A reader's positioned message
 * becomes a not-a-program reason that keeps its line and column. aviso_fallo_archivo then joins a
 * verb, the file name and the reason into the shown notice. These functions share no state.
 */
#include "app/avisos_archivo.hpp"

#include <cerrno>
#include <charconv>

#include "app/aplicacion.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

std::string motivo_error_sistema(int codigo, OperacionArchivo op) {
    // Opening and importing read, while saving and exporting write. That is why ENOENT names a
    // missing file in the first case and a missing folder in the second.
    const bool leyendo = op == OperacionArchivo::Abrir || op == OperacionArchivo::Importar;
    switch (codigo) {
    case ENOENT: return leyendo ? "el archivo no existe" : "la carpeta no existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EACCES:
    case EPERM:
        return leyendo ? "no tienes permiso para leer el archivo"
                       : "no tienes permiso para escribir en esa carpeta o en ese archivo";
    case EROFS: return "la carpeta es de sólo lectura";
    case ENOSPC: return "el disco está lleno";
#ifdef EDQUOT
    case EDQUOT: return "se acabó el espacio que tienes asignado en el disco";
#endif
    case EISDIR: return "es una carpeta, no un archivo";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "la ruta tiene demasiados enlaces simbólicos";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos; cierra algunos programas e inténtalo otra vez";
    case EIO: return "el disco no respondió bien; revisa el disco e inténtalo otra vez";
    case ENOMEM: return "no hay memoria suficiente";
    case EBUSY:
    case ETXTBSY: return "el archivo está en uso";
    case ENXIO:
    case ENODEV: return "no es un archivo normal";
    case EFBIG: return "el archivo es demasiado grande";
    // Any other code falls back to the system's own text plus its number.
    default: return rellenar("{} (código {})", {texto_errno(codigo), std::to_string(codigo)});
    }
}

std::string aviso_fallo_archivo(OperacionArchivo op, const std::filesystem::path& ruta, std::string_view motivo) {
    // Indexed by the enum's value, so this order must match the declaration: Abrir, Guardar,
    // Exportar, Importar.
    static constexpr std::string_view VERBO[] = {"abrir", "guardar", "exportar", "importar"};
    return rellenar("No se pudo {} \"{}\": {}",
                    {VERBO[static_cast<std::size_t>(op)], nombre_mostrado(ruta), motivo});
}

std::string motivo_no_es_programa(std::string_view mensaje) {
    // The reader ends a positioned message with "at line L column C"; a
    // column of 0 (an empty file) points before the first character.
    static constexpr std::string_view LINEA = " at line ", COLUMNA = " column ";
    const auto p = mensaje.rfind(LINEA);
    const auto q = mensaje.rfind(COLUMNA);
    unsigned long linea = 0, columna = 0;
    if (p != std::string_view::npos && q != std::string_view::npos && q > p) {
        const char* a = mensaje.data() + p + LINEA.size();
        const char* fin_linea = mensaje.data() + q;
        const char* b = mensaje.data() + q + COLUMNA.size();
        const char* fin = mensaje.data() + mensaje.size();
        const auto r1 = std::from_chars(a, fin_linea, linea);
        const auto r2 = std::from_chars(b, fin, columna);
        // Both numbers must fill their spans exactly. Any trailing text after the column, or a
        // non-number, falls back to the reason with no position.
        if (r1.ec == std::errc() && r1.ptr == fin_linea && r2.ec == std::errc() && r2.ptr == fin)
            return rellenar("no es un programa de Tolvani (línea {}, columna {})",
                            {std::to_string(linea), std::to_string(columna == 0 ? 1 : columna)});
    }
    return "no es un programa de Tolvani";
}

std::string motivo_demasiado_grande() {
    // Shifting by 20 turns bytes into whole MiB, dropping any remainder.
    return rellenar("supera el tamaño máximo de {} MiB", {std::to_string(MAX_BYTES_PROGRAMA >> 20)});
}

}  // namespace tolvani
