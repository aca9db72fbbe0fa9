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

# tolvani_prueba(NAME FUENTES files... LIBS targets... [LABELS l...])
function(tolvani_prueba nombre)
  cmake_parse_arguments(A "" "" "FUENTES;LIBS;LABELS" ${ARGN})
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
  gtest_discover_tests(prueba_${nombre} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${_labels}" ENVIRONMENT "LC_ALL=C.UTF-8")
endfunction()
