# Compiler settings shared by every target of ours.
#   - warnings on; our code stays free of them
#   - single-precision results exact: no fast-math, no contraction into FMA
add_library(zv_options INTERFACE)
target_compile_options(zv_options INTERFACE
  -Wall -Wextra
  -ffp-contract=off -fno-fast-math)
target_include_directories(zv_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# libFuzzer targets come with clang's sanitizer build.
set(ZV_FUZZ OFF)
if(ZV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZV_FUZZ ON)
endif()

if(ZV_SANITIZE)
  set(ZV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZV_SANITIZER_FLAGS})
  add_link_options(${ZV_SANITIZER_FLAGS})
  if(ZV_FUZZ)
    # Coverage feedback for the fuzz targets from all of our code.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
