# Writes a C++ source that holds the guide and the document schema as byte
# arrays, so the executable needs no file at run time.
# cmake -DGUIA=<md> -DESQUEMA=<json> -DSALIDA=<cpp> -P incrustar_recursos.cmake

function(arreglo_de_bytes archivo variable)
  file(READ "${archivo}" hex HEX)
  string(LENGTH "${hex}" largo)
  if(largo EQUAL 0)
    message(FATAL_ERROR "Recurso vacío: ${archivo}")
  endif()
  # Two hex digits per byte; one char literal each, 16 to a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()

arreglo_de_bytes("${GUIA}" bytes_guia)
arreglo_de_bytes("${ESQUEMA}" bytes_esquema)

set(texto "// Generated at build time from recursos/guia_ia.md and
// recursos/esquema_programa.json; do not edit.
#include \"mcp/recursos.hpp\"

namespace tolvani {
namespace {

constexpr char DATOS_GUIA[] = {
    ${bytes_guia}
};

constexpr char DATOS_ESQUEMA[] = {
    ${bytes_esquema}
};

}  // namespace

constinit const std::string_view GUIA_IA{DATOS_GUIA, sizeof DATOS_GUIA};
constinit const std::string_view ESQUEMA_PROGRAMA{DATOS_ESQUEMA, sizeof DATOS_ESQUEMA};

}  // namespace tolvani
")

# Only touch the output when it changes, so nothing rebuilds needlessly.
file(WRITE "${SALIDA}.tmp" "${texto}")
file(COPY_FILE "${SALIDA}.tmp" "${SALIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SALIDA}.tmp")
