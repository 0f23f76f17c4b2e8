# zv_add_test(NAME sources... LIBS libs...)
# One GoogleTest binary; every test case becomes a CTest test. The
# environment the suite runs in (no display, no sound card, private XDG
# folders, sanitizer options) is set by the Makefile around ctest.
find_package(GTest REQUIRED)
include(GoogleTest)

function(zv_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zv_options ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing the cases starts the binary; under a loaded sanitizer build the
    # default 5 s is not always enough.
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120)
endfunction()
