# tolvani_modulo(NAME sources... [DEPENDS mod...] [LIBS targets...])
# One static library per module folder; core modules join tolvani_nucleo,
# editor modules join tolvani_editor.
function(tolvani_modulo nombre)
  cmake_parse_arguments(A "EDITOR" "" "FUENTES;DEPENDE;LIBS" ${ARGN})
  add_library(tolvani_${nombre} STATIC ${A_FUENTES})
  target_include_directories(tolvani_${nombre} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(d IN LISTS A_DEPENDE)
    target_link_libraries(tolvani_${nombre} PUBLIC tolvani_${d})
  endforeach()
  target_link_libraries(tolvani_${nombre} PUBLIC ${A_LIBS})
  # Core modules call each other in cycles (cli <-> mcp, expr <-> interprete):
  # repeat the static libraries enough times for the linker to resolve them.
  set_property(TARGET tolvani_${nombre} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  if(A_EDITOR)
    target_link_libraries(tolvani_editor INTERFACE tolvani_${nombre})
  else()
    target_link_libraries(tolvani_nucleo INTERFACE tolvani_${nombre})
  endif()
endfunction()

# tolvani_prueba(NAME FUENTES files... LIBS targets... [LABELS l...])
function(tolvani_prueba nombre)
  cmake_parse_arguments(A "" "" "FUENTES;LIBS;LABELS" ${ARGN})
  add_executable(prueba_${nombre} ${A_FUENTES})
  target_link_libraries(prueba_${nombre} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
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
