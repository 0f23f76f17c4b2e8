# The test programs (zv_add_test below). The environment the suite runs in
# (no display, no sound card, private XDG folders, sanitizer options) is set
# by the Makefile around ctest.
#
# The normal build runs every test case in a process of its own (each case
# becomes a CTest test), so a case that relies on a fresh process, or leaves
# something behind for the next, fails there. The sanitizer build runs all the
# cases of one test file in one process (one CTest test per file): a process
# of that build costs about a second to start, create its GL context and
# check for leaks at exit, more than most cases take. Its cases are the same,
# each reported by GoogleTest in the test's output; each process writes its
# results to ZV_TEST_RESULTS, which scripts/test-cases.sh sums into the
# number of cases passed and failed.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ZV_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)

# Test programs are compiled with line tables only (-g1): a debugger's
# backtrace and the sanitizers' reports still name the file and line of every
# frame, and the objects and links are a good deal cheaper than with full
# debug information. They are not optimised (-O0; the sanitizer build's are
# not either): what a test checks is the libraries under test, which keep
# their build's optimisation, and GCC takes a third less time over a test
# file at -O0 than at -O2.
set(ZV_TEST_COMPILE_OPTIONS -g1 -O0)

# zv_add_test_pch(VAR NAME LIBS libs... [LUABIND]): an object target NAME
# that precompiles the headers every test program includes (GoogleTest and
# the standard library; luabind with LUABIND), compiled with exactly the flags
# of a test program linking `libs`, so those programs can reuse its header
# (zv_add_test(... PCH NAME)) instead of parsing them again, one at a time.
# Sets VAR to NAME, or to nothing where a precompiled header does not pay:
# with GCC, loading one that holds only GoogleTest and the standard library
# costs a test program about what parsing them does (clang's saves about a
# third of its compile time; luabind's saves most of it with both).
function(zv_add_test_pch var pch)
  cmake_parse_arguments(P "LUABIND" "" "LIBS" ${ARGN})
  set(${var} "" PARENT_SCOPE)
  if(NOT P_LUABIND AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_library(${pch} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/PrecompiledHeaders.cpp)
  target_link_libraries(${pch} PRIVATE zv_options ${P_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${pch} PRIVATE ${ZV_TEST_COMPILE_OPTIONS})
  set(headers <gtest/gtest.h> <algorithm> <cstdint> <cstring> <fstream> <functional>
      <map> <memory> <sstream> <string> <utility> <vector>)
  if(P_LUABIND)
    list(APPEND headers <luabind/luabind.hpp>)
  endif()
  target_precompile_headers(${pch} PRIVATE ${headers})
  set(${var} ${pch} PARENT_SCOPE)
endfunction()

# The shared main of the programs that hold several test files (FILES).
add_library(zv_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(zv_test_main PRIVATE zv_options GTest::gtest)
target_compile_options(zv_test_main PRIVATE ${ZV_TEST_COMPILE_OPTIONS})

# zv_add_test(NAME sources... LIBS libs... [PCH target] [FILES paths...])
# One GoogleTest program NAME. With FILES (the program's test files, as
# paths under tests/) the program holds the test files of one folder and
# uses the shared main (tests/support/TestMain.cpp): each case is still one
# CTest test in the normal build, and in the sanitizer build each file's
# cases run in one process of their own, as a CTest test named after the
# file (<folder>_<file name>), exactly as when every file was a program of
# its own. A folder's files share one link, a few seconds each with the
# sanitizers. Without FILES the program is one test file with GoogleTest's
# main or its own.
function(zv_add_test name)
  cmake_parse_arguments(T "" "PCH" "LIBS;FILES" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  if(T_FILES)
    set(test_main zv_test_main)
  else()
    set(test_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE zv_options ${T_LIBS} ${test_main} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${ZV_TEST_COMPILE_OPTIONS})
  if(T_PCH)
    target_precompile_headers(${name} REUSE_FROM ${T_PCH})
  endif()
  if(ZV_SANITIZE AND T_FILES)
    list(JOIN T_FILES "," all_files)
    foreach(file ${T_FILES})
      string(REGEX MATCH "^[^/]+" folder ${file})
      get_filename_component(stem ${file} NAME_WE)
      set(test ${folder}_${stem})
      add_test(NAME ${test}
        COMMAND ${name} --gtest_output=xml:${ZV_TEST_RESULTS}/${test}.xml)
      # One file's cases, on 2 loaded cores.
      set_tests_properties(${test} PROPERTIES TIMEOUT 900 LABELS cases
        ENVIRONMENT "ZV_TEST_FILE=${file};ZV_TEST_FILES=${all_files}")
    endforeach()
  elseif(ZV_SANITIZE)
    add_test(NAME ${name}
      COMMAND ${name} --gtest_output=xml:${ZV_TEST_RESULTS}/${name}.xml)
    # The whole program, on 2 loaded cores.
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS cases)
  else()
    if(T_FILES)
      # The sanitizer run's selections by file split the cases exactly.
      add_test(NAME ${name}_files
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-test-files.sh $<TARGET_FILE:${name}> ${T_FILES})
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      # Listing the cases starts the program; on a loaded machine the
      # default 5 s is not always enough.
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 120)
  endif()
endfunction()
