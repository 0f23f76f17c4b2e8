# zv_add_test(NAME sources... LIBS libs...)
# One GoogleTest binary. The environment the suite runs in (no display, no
# sound card, private XDG folders, sanitizer options) is set by the Makefile
# around ctest.
#
# The normal build runs every test case in a process of its own (each case
# becomes a CTest test), so a case that relies on a fresh process, or leaves
# something behind for the next, fails there. The sanitizer build runs all the
# cases of one binary in one process (one CTest test per binary): a process
# of that build costs about a second to start, create its GL context and
# check for leaks at exit, more than most cases take. Its cases are the same,
# each reported by GoogleTest in the test's output; each binary writes its
# results to ZV_TEST_RESULTS, which scripts/test-cases.sh sums into the
# number of cases passed and failed.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ZV_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)

function(zv_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zv_options ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ZV_SANITIZE)
    add_test(NAME ${name}
      COMMAND ${name} --gtest_output=xml:${ZV_TEST_RESULTS}/${name}.xml)
    # The whole binary, on 2 loaded cores.
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS cases)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      # Listing the cases starts the binary; on a loaded machine the default
      # 5 s is not always enough.
      DISCOVERY_TIMEOUT 120
      PROPERTIES TIMEOUT 120)
  endif()
endfunction()
