# Writes a C++ source that holds the assistant's system prompt as bytes, so
# the executable needs no file at run time.
# cmake -DPROMPT=<txt> -DSALIDA=<cpp> -P incrustar_prompt.cmake
file(READ "${PROMPT}" hex HEX)
string(LENGTH "${hex}" largo)
if(largo EQUAL 0)
  message(FATAL_ERROR "Recurso vacío: ${PROMPT}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
set(texto "// Generated at build time from recursos/prompt_sistema.txt; do not edit.
#include \"agente/bucle.hpp\"

namespace tolvani {
namespace {

constexpr char DATOS_PROMPT[] = {
    ${bytes}
};

}  // namespace

constinit const std::string_view PROMPT_SISTEMA{DATOS_PROMPT, sizeof DATOS_PROMPT};

}  // namespace tolvani
")
file(WRITE "${SALIDA}.tmp" "${texto}")
file(COPY_FILE "${SALIDA}.tmp" "${SALIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SALIDA}.tmp")
