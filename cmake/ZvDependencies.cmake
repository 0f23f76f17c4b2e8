# Third-party libraries: Debian's packages, and Lua 5.1 + luabind built by
# scripts/deps.sh into .deps/prefix.
set(ZV_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/.deps/prefix)
if(NOT EXISTS ${ZV_DEPS_PREFIX}/lib/liblua.a OR NOT EXISTS ${ZV_DEPS_PREFIX}/lib/libluabind.a)
  message(FATAL_ERROR "Lua and luabind are missing from ${ZV_DEPS_PREFIX}: run 'bash scripts/deps.sh' (make does it)")
endif()

find_package(Threads REQUIRED)

add_library(zv_lua STATIC IMPORTED GLOBAL)
set_target_properties(zv_lua PROPERTIES
  IMPORTED_LOCATION ${ZV_DEPS_PREFIX}/lib/liblua.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZV_DEPS_PREFIX}/include/lua5.1
  INTERFACE_LINK_LIBRARIES m)

add_library(zv_luabind STATIC IMPORTED GLOBAL)
set_target_properties(zv_luabind PROPERTIES
  IMPORTED_LOCATION ${ZV_DEPS_PREFIX}/lib/libluabind.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZV_DEPS_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS "LUABIND_USE_CXX11;BOOST_BIND_GLOBAL_PLACEHOLDERS"
  INTERFACE_LINK_LIBRARIES zv_lua)

# Debian's libraries, through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ZV_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZV_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(ZV_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZV_NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(ZV_GL REQUIRED IMPORTED_TARGET gl)
find_package(JPEG REQUIRED)

# Text: Anti-Grain Geometry with its FreeType font engine. Debian ships the
# font engine as a static library without a .pc file; it must come before AGG
# itself on the link line, and FreeType after both.
pkg_check_modules(ZV_AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(ZV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_library(ZV_AGG_FONT_FREETYPE NAMES aggfontfreetype_pic aggfontfreetype REQUIRED)
