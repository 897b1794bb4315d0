# salvadoc_add_gtest(<target> SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest program. Natively every test case is a CTest test of its
# own; under Wine the program is one CTest test, since every start of a
# Windows program costs a Wine process.
function(salvadoc_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} gtest gtest_main)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES TIMEOUT 600 LABELS "win32;${ARG_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "native;${ARG_LABELS}")
  endif()
endfunction()
