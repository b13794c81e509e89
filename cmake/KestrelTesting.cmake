# kestrel_register_tests(target [gtest_discover_tests options...])
# Registers a GoogleTest executable with CTest. In a native build every test case becomes a
# CTest test, discovered by running the executable after the build. A cross-built executable
# cannot run at build time, and under the emulator (wine) every run costs a process start, so
# there the executable is split into KESTREL_TEST_SHARDS CTest tests (GoogleTest's own
# sharding), each one run of it through CMAKE_CROSSCOMPILING_EMULATOR, so that CTest can spread
# a long suite over the cores. WORKING_DIRECTORY, EXTRA_ARGS and PROPERTIES apply to each.
set(KESTREL_TEST_SHARDS 4 CACHE STRING "CTest tests per test executable in a cross build")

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
  math(EXPR last "${KESTREL_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target}.shard${shard})
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS}
      WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT_MODIFICATION
        "GTEST_TOTAL_SHARDS=set:${KESTREL_TEST_SHARDS};GTEST_SHARD_INDEX=set:${shard}")
    if(arg_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
  endforeach()
endfunction()
