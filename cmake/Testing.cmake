# salvadoc_add_gtest(<target> SOURCES ... LIBS ... [LABELS ...] [WINDOWS])
# A GoogleTest program. Natively every test case is a CTest test of its
# own; under Wine the program is one CTest test, since every start of a
# Windows program costs a Wine process.
# WINDOWS: the program opens windows, and Wine manages them itself
# (scripts/wine-prefix reads the names from window-test-programs.txt).
function(salvadoc_add_gtest target)
  cmake_parse_arguments(ARG "WINDOWS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} gtest gtest_main)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES TIMEOUT 600 LABELS "win32;${ARG_LABELS}")
    if(ARG_WINDOWS)
      set_property(GLOBAL APPEND PROPERTY SALVADOC_WINDOW_TEST_PROGRAMS ${target})
    endif()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "native;${ARG_LABELS}")
  endif()
endfunction()

# <build>/window-test-programs.txt, one name a line: the programs marked
# WINDOWS, written once every folder has added its tests. Sorted, so a move
# of a test folder does not change the prefix's settings.
function(salvadoc_write_window_test_programs)
  get_property(programs GLOBAL PROPERTY SALVADOC_WINDOW_TEST_PROGRAMS)
  list(SORT programs)
  list(JOIN programs "\n" text)
  if(programs)
    string(APPEND text "\n")
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/window-test-programs.txt CONTENT "${text}")
endfunction()
if(WIN32)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL salvadoc_write_window_test_programs)
endif()
