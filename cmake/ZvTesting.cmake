# zv_add_test(NAME sources... LIBS libs...)
# One GoogleTest binary; every test case becomes a CTest test with the
# environment the suite runs in (no display, no sound card, private XDG folders).
find_package(GTest REQUIRED)
include(GoogleTest)

set(ZV_TEST_ENV
  SDL_VIDEODRIVER=offscreen
  ALSOFT_DRIVERS=null
  AVAHI_COMPAT_NOWARN=1
  XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config
  XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

function(zv_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zv_options ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${ZV_TEST_ENV}" TIMEOUT 120)
endfunction()
