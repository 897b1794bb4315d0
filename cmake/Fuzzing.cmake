# The fuzz build (preset fuzz, clang): only what the fuzz targets need, the
# libraries instrumented for libFuzzer and under AddressSanitizer and
# UndefinedBehaviorSanitizer; the targets link libFuzzer's driver
# (tests/fuzz). No tests, no GoogleTest, no tool, no benchmark.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang (libFuzzer): use the fuzz preset")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_subdirectory(winlib)
add_subdirectory(engine)
add_subdirectory(text)
add_subdirectory(batch)
add_subdirectory(view)
add_subdirectory(tests/fuzz)
