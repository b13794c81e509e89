# kestrel_register_tests(target [gtest_discover_tests options...])
# Registers a GoogleTest executable with CTest. In a native build every test case becomes a
# CTest test, discovered by running the executable after the build. A cross-built executable
# cannot run at build time, and under the emulator (wine) every run costs a process start, so
# there the whole executable is one CTest test, run through CMAKE_CROSSCOMPILING_EMULATOR;
# WORKING_DIRECTORY, EXTRA_ARGS and PROPERTIES apply to that test.
function(kestrel_register_tests target)
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
    "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;DISCOVERY_TIMEOUT;XML_OUTPUT_DIR;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${target} COMMAND ${target} ${arg_EXTRA_ARGS}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
