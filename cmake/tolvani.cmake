# The module order, bottom to top, read once from cmake/capas.txt.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/capas.txt _capas REGEX "^[a-z]")
set(TOLVANI_CAPAS ${_capas} CACHE INTERNAL "Module order, bottom to top")

# tolvani_modulo(NAME [EDITOR] FUENTES files... DEPENDE mod... LIBS targets...)
# One static library per module folder. DEPENDE lists the modules whose
# headers it includes, every one of them below it; the layering test keeps
# the includes and this order in step.
function(tolvani_modulo nombre)
  cmake_parse_arguments(A "EDITOR" "" "FUENTES;DEPENDE;LIBS" ${ARGN})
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
endfunction()

# tolvani_prueba(NAME FUENTES files... LIBS targets... [LABELS l...] [PROCESOS n])
# Each test runs in a process of its own, except with PROCESOS: then the
# program's tests are dealt among n processes (GoogleTest shards), for tests
# that share something costly to build once per process (the font atlas of
# the tests that draw).
function(tolvani_prueba nombre)
  cmake_parse_arguments(A "" "PROCESOS" "FUENTES;LIBS;LABELS" ${ARGN})
  add_executable(prueba_${nombre} ${A_FUENTES})
  target_link_libraries(prueba_${nombre} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(prueba_${nombre} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(prueba_${nombre} PRIVATE
    TOLVANI_DIR_PRUEBAS="${PROJECT_SOURCE_DIR}/tests"
    TOLVANI_DIR_FUENTE="${PROJECT_SOURCE_DIR}"
    TOLVANI_DIR_SHARED="${PROJECT_SOURCE_DIR}/../shared")
  set(_labels ${A_LABELS})
  if(NOT _labels)
    set(_labels rapido)
  endif()
  # Slow tests start first: a fresh tree has no timings for ctest to order by.
  set(_costo 1)
  if("lento" IN_LIST _labels)
    set(_costo 1000)
  endif()
  if(NOT A_PROCESOS)
    gtest_discover_tests(prueba_${nombre} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${_labels}" ENVIRONMENT "LC_ALL=C.UTF-8" COST ${_costo})
    return()
  endif()
  # A process runs many tests: start it before the single ones.
  math(EXPR _costo "${_costo} * 10")
  math(EXPR _ultimo "${A_PROCESOS} - 1")
  foreach(i RANGE ${_ultimo})
    math(EXPR _n "${i} + 1")
    set(_prueba prueba_${nombre}.${_n}/${A_PROCESOS})
    add_test(NAME ${_prueba} COMMAND prueba_${nombre} --gtest_brief=1)
    set_tests_properties(${_prueba} PROPERTIES LABELS "${_labels}" COST ${_costo}
      ENVIRONMENT "LC_ALL=C.UTF-8;GTEST_TOTAL_SHARDS=${A_PROCESOS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
