# Debug information is line tables only (-g1 instead of -g), in the normal
# build (RelWithDebInfo, optimised) and in the sanitizer build (Debug):
# backtraces, profilers and the sanitizers' reports still name every frame's
# file and line. With GCC the luabind-heavy binding sources compile a quarter
# faster, and the sanitizer build's libraries are a fraction of their size
# with full debug information, which every one of its test programs links.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_C_FLAGS_DEBUG "-g1")
set(CMAKE_CXX_FLAGS_DEBUG "-g1")

# Compiler settings shared by every target of ours.
#   - warnings on; our code stays free of them
#   - single-precision results exact: no fast-math, no contraction into FMA
add_library(zv_options INTERFACE)
target_compile_options(zv_options INTERFACE
  -Wall -Wextra
  -ffp-contract=off -fno-fast-math)
target_include_directories(zv_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Links go through lld (scripts/debian-packages.txt): every test program links
# the static libraries of the layers it tests, and GNU ld took several seconds
# of CPU for each of the hundred-odd programs, more with the sanitizers.
find_program(ZV_LLD ld.lld)
if(ZV_LLD)
  add_link_options(-fuse-ld=lld)
else()
  message(WARNING "ld.lld not found (Debian package lld): linking with the default linker, slowly")
endif()

# libFuzzer targets come with clang's sanitizer build.
set(ZV_FUZZ OFF)
if(ZV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZV_FUZZ ON)
endif()

if(ZV_SANITIZE)
  set(ZV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZV_SANITIZER_FLAGS})
  add_link_options(${ZV_SANITIZER_FLAGS})
  # The runtime's default options, in every executable (not in libraries,
  # where the linker would leave them out).
  add_library(zv_sanitizer_options OBJECT ${CMAKE_SOURCE_DIR}/src/engine/SanitizerOptions.cpp)
  target_include_directories(zv_sanitizer_options PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zv_options INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:zv_sanitizer_options>>")
  if(ZV_FUZZ)
    # Coverage feedback for the fuzz targets from all of our code.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
