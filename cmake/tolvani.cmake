# The module order, bottom to top, read once from cmake/capas.txt.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/capas.txt _capas REGEX "^[a-z]")
set(TOLVANI_CAPAS ${_capas} CACHE INTERNAL "Module order, bottom to top")

# tolvani_modulo(NAME [LOTE n] FUENTES files... DEPENDE mod... LIBS targets...)
# One static library per module folder. DEPENDE lists the modules whose
# headers it includes, every one of them below it; the layering test keeps
# the includes and this order in step. A module's sources are compiled as
# one unit (see TOLVANI_UNIDAD below), so names local to one of its files
# are distinct within the module; a file that cannot share a unit says so
# with SKIP_UNITY_BUILD_INCLUSION. LOTE n: units of n files, for a module so
# large that one unit would be the last job of the build, alone on one core.
function(tolvani_modulo nombre)
  cmake_parse_arguments(A "" "LOTE" "FUENTES;DEPENDE;LIBS" ${ARGN})
  list(FIND TOLVANI_CAPAS ${nombre} _mi_capa)
  if(_mi_capa LESS 0)
    message(FATAL_ERROR "El módulo ${nombre} no está en cmake/capas.txt")
  endif()
  add_library(tolvani_${nombre} STATIC ${A_FUENTES})
  target_include_directories(tolvani_${nombre} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generado)
  foreach(d IN LISTS A_DEPENDE)
    list(FIND TOLVANI_CAPAS ${d} _su_capa)
    if(_su_capa LESS 0 OR NOT _su_capa LESS _mi_capa)
      message(FATAL_ERROR "El módulo ${nombre} no puede depender de ${d}: no está debajo en cmake/capas.txt")
    endif()
    target_link_libraries(tolvani_${nombre} PUBLIC tolvani_${d})
  endforeach()
  target_link_libraries(tolvani_${nombre} PUBLIC ${A_LIBS})
  _tolvani_unidad(tolvani_${nombre})
  if(A_LOTE)
    set_target_properties(tolvani_${nombre} PROPERTIES UNITY_BUILD_BATCH_SIZE ${A_LOTE})
  endif()
endfunction()

# Test sources are most of the build: GoogleTest's macros and the JSON
# library's templates in every file. Full debug information for them costs a
# third of their compile time, and line tables are enough for a failure's
# backtrace. The headers every test includes are parsed once into one
# precompiled header the tests share. (Not for the modules: GCC 12 then
# inlines differently and reports its known false array-bounds warnings.)
option(TOLVANI_PCH "Precompile the headers every test includes" ON)
set(TOLVANI_CABECERAS_PRUEBAS <gtest/gtest.h> <nlohmann/json.hpp> <string> <string_view> <vector> <optional>
    <algorithm> <filesystem> <functional> <memory> <map> <chrono> <thread>)
# Test code is compiled without optimisation: most of the work a test
# exercises is in the modules, which keep the build type's flags, and
# unoptimised test units build in about half the time. Programs whose own
# code does the heavy lifting (comparing whole sessions at every step,
# building huge documents) say OPTIMIZADA and keep the build type's flags.
set(TOLVANI_OPT_PRUEBAS "-O0" CACHE STRING "Optimisation flags of the test programs' own sources")
# tolvani_opciones_de_prueba(DESTINO [OPTIMIZADA])
function(tolvani_opciones_de_prueba destino)
  set(_opt ${TOLVANI_OPT_PRUEBAS})
  if("OPTIMIZADA" IN_LIST ARGN)
    set(_opt "")
  endif()
  target_include_directories(${destino} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${destino} PRIVATE
    TOLVANI_DIR_PRUEBAS="${PROJECT_SOURCE_DIR}/tests"
    TOLVANI_DIR_FUENTE="${PROJECT_SOURCE_DIR}")
  # GCC 12 reports moves of long strings as out of bounds or overflowing (known false
  # positives, gone in GCC 13) wherever its inlining happens to line up, and
  # the shared header moves that around; the modules keep the warnings.
  # -pthread for all: the window's libraries bring it (it defines _REENTRANT),
  # and the shared header is valid only where the definitions match.
  target_compile_options(${destino} PRIVATE -g1 -pthread ${_opt}
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds -Wno-stringop-overflow>)
endfunction()
# A program's or module's sources are compiled as one unit: the templates
# they all instantiate (GoogleTest's printers and matchers, the JSON library,
# the editor's variants) are then built once instead of once per file, which
# cuts the build's compile time by more than half.
option(TOLVANI_UNIDAD "Compile each module's and each test program's sources as one unit" ON)
function(_tolvani_unidad destino)
  if(TOLVANI_UNIDAD)
    set_target_properties(${destino} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # GCC warns about a fixture in an anonymous namespace used as a base
    # from a file that is not the unit's own, which a unit's included
    # sources all are.
    target_compile_options(${destino} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
function(_tolvani_cabecera_de_pruebas destino)
  if(NOT TOLVANI_PCH)
    return()
  endif()
  if(NOT TARGET tolvani_pch_pruebas)
    # The host whose precompiled header the tests reuse: the same options
    # and definitions as each test, so the header is valid for all of them.
    file(WRITE ${PROJECT_BINARY_DIR}/generado/pch_pruebas.cpp "// Host of the tests' precompiled header.\n")
    add_library(tolvani_pch_pruebas OBJECT ${PROJECT_BINARY_DIR}/generado/pch_pruebas.cpp)
    target_link_libraries(tolvani_pch_pruebas PRIVATE GTest::gtest nlohmann_json::nlohmann_json)
    tolvani_opciones_de_prueba(tolvani_pch_pruebas)
    target_precompile_headers(tolvani_pch_pruebas PRIVATE ${TOLVANI_CABECERAS_PRUEBAS})
  endif()
  target_precompile_headers(${destino} REUSE_FROM tolvani_pch_pruebas)
endfunction()

# tolvani_prueba(NAME FUENTES files... LIBS targets... [LABELS l...] [PROCESOS n] [OPTIMIZADA] [LARGAS]
#                [COSTO n])
# Each test runs in a process of its own, except with PROCESOS: then the
# program's tests are dealt among n processes (GoogleTest shards), for tests
# that share something costly to build once per process (the font atlas of
# the tests that draw). OPTIMIZADA: see TOLVANI_OPT_PRUEBAS. LARGAS: the
# program holds some of the longest tests, so its tests start early; COSTO
# sets how early (ctest's COST: higher starts first).
function(tolvani_prueba nombre)
  cmake_parse_arguments(A "OPTIMIZADA;LARGAS" "PROCESOS;COSTO" "FUENTES;LIBS;LABELS" ${ARGN})
  add_executable(prueba_${nombre} ${A_FUENTES})
  target_link_libraries(prueba_${nombre} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  if(A_OPTIMIZADA)
    # The shared precompiled header is built unoptimised, which the
    # compilers refuse to mix with optimised code.
    tolvani_opciones_de_prueba(prueba_${nombre} OPTIMIZADA)
  else()
    tolvani_opciones_de_prueba(prueba_${nombre})
    _tolvani_cabecera_de_pruebas(prueba_${nombre})
  endif()
  _tolvani_unidad(prueba_${nombre})
  set(_labels ${A_LABELS})
  if(NOT _labels)
    set(_labels rapido)
  endif()
  # Slow tests start first: a fresh tree has no timings for ctest to order by.
  set(_costo 1)
  if("lento" IN_LIST _labels)
    set(_costo 1000)
  elseif(A_COSTO)
    set(_costo ${A_COSTO})
  elseif(A_LARGAS)
    set(_costo 100)
  endif()
  if(NOT A_PROCESOS)
    gtest_discover_tests(prueba_${nombre} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${_labels}" ENVIRONMENT "LC_ALL=C.UTF-8" COST ${_costo})
    return()
  endif()
  # A process runs many tests: start it before the single ones.
  math(EXPR _costo "${_costo} * 100")
  math(EXPR _ultimo "${A_PROCESOS} - 1")
  foreach(i RANGE ${_ultimo})
    math(EXPR _n "${i} + 1")
    set(_prueba prueba_${nombre}.${_n}/${A_PROCESOS})
    add_test(NAME ${_prueba} COMMAND prueba_${nombre} --gtest_brief=1)
    set_tests_properties(${_prueba} PROPERTIES LABELS "${_labels}" COST ${_costo}
      ENVIRONMENT "LC_ALL=C.UTF-8;GTEST_TOTAL_SHARDS=${A_PROCESOS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# tolvani_prueba_ventana(NAME [POR_TEMA] [TIMEOUT s] [PROCESADORES n] COMMAND args...)
# A test that opens the real window under a virtual X server of its own;
# exit code 77 means a tool it needs is missing. These are the suite's
# longest tests, so they start first. POR_TEMA: the script walks both
# themes; it becomes two tests (NAME_claro, NAME_oscuro) that run side by
# side, each told its theme through TOLVANI_TEMAS.
function(tolvani_prueba_ventana nombre)
  cmake_parse_arguments(A "POR_TEMA" "TIMEOUT;PROCESADORES" "COMMAND" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 180)
  endif()
  if(NOT A_PROCESADORES)
    set(A_PROCESADORES 1)
  endif()
  if(A_POR_TEMA)
    foreach(tema claro oscuro)
      _tolvani_una_prueba_ventana(${nombre}_${tema} "LC_ALL=C.UTF-8;TOLVANI_TEMAS=${tema}")
    endforeach()
  else()
    _tolvani_una_prueba_ventana(${nombre} "LC_ALL=C.UTF-8")
  endif()
endfunction()
# Reads A_COMMAND, A_TIMEOUT and A_PROCESADORES from the caller's scope.
# A test that holds several of ctest's slots starts before the rest, while
# all are free: otherwise a smaller test keeps taking each slot that frees
# up, and it starts last, alone at the end of the suite.
function(_tolvani_una_prueba_ventana prueba entorno)
  add_test(NAME ${prueba} COMMAND ${A_COMMAND})
  math(EXPR _costo "5000 * ${A_PROCESADORES}")
  set_tests_properties(${prueba} PROPERTIES LABELS "ventana" TIMEOUT ${A_TIMEOUT} SKIP_RETURN_CODE 77
                       COST ${_costo} PROCESSORS ${A_PROCESADORES} ENVIRONMENT "${entorno}")
endfunction()
