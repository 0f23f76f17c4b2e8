#!/usr/bin/env bash
# Installs everything the build needs, from Debian's packages only:
#   1. the packages listed in scripts/debian-packages.txt;
#   2. Lua 5.1.5 (4-byte float numbers, no native module loading) and luabind,
#      built from Debian's source packages into .deps/prefix.
# Idempotent: a second run checks and returns in seconds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DEPS="$ROOT/.deps"
PREFIX="$DEPS/prefix"
JOBS=$(nproc 2>/dev/null || echo 2)

say() { printf 'deps: %s\n' "$*"; }
die() { printf 'deps: error: %s\n' "$*" >&2; exit 1; }

SUDO=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null 2>&1 || die "not root and no sudo: cannot install packages"
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# ---------------------------------------------------------------- packages
mapfile -t PACKAGES < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$ROOT/scripts/debian-packages.txt" | grep -v '^$')

missing_packages() {
  local p status
  for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

mapfile -t MISSING < <(missing_packages)
if [ ${#MISSING[@]} -gt 0 ]; then
  say "installing: ${MISSING[*]}"
  # Refresh the package lists when they are missing or older than a day.
  if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -1440 2>/dev/null | head -1)" ]; then
    "${SUDO[@]}" apt-get update -q || die "apt-get update failed"
  fi
  if ! "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${MISSING[@]}"; then
    # A stale list can name versions the mirror no longer has: refresh once and retry.
    "${SUDO[@]}" apt-get update -q || die "apt-get update failed"
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${MISSING[@]}" \
      || die "could not install: ${MISSING[*]}"
  fi
  mapfile -t STILL < <(missing_packages)
  [ ${#STILL[@]} -eq 0 ] || die "packages still missing: ${STILL[*]}"
fi

# ------------------------------------------------- Lua and luabind sources
# Debian's source packages, fetched through a private copy of this machine's
# own Debian entries (as deb-src), with private state and cache folders, so
# the machine's apt configuration stays as it is. apt checks every download
# against the signed index.
RECIPE_VERSION=5   # bump when the build recipe below changes
STAMP="$PREFIX/.built-$RECIPE_VERSION"
SRC="$DEPS/src"

# The headers of Lua's object layout, for the engine's few hot paths that
# read values in place (src/script/bindings/FastMembers.cpp), apart from the
# public ones. Added to a finished prefix as well (worktrees share one): no
# rebuild, nothing else in the prefix changes.
LUA_INTERNAL_HEADERS=(llimits lmem lobject lstate ltable ltm lzio)
install_lua_internal_headers() {
  local tarball tmp h
  tarball=$(compgen -G "$SRC/lua5.1_*.orig.tar.*" | head -1) || true
  [ -n "$tarball" ] || return 1
  tmp=$(mktemp -d)
  tar -xf "$tarball" -C "$tmp" --wildcards "lua-5.1*/src/l*.h" || { rm -rf "$tmp"; return 1; }
  mkdir -p "$PREFIX/include/lua5.1/internal"
  for h in "${LUA_INTERNAL_HEADERS[@]}"; do
    cp "$tmp"/lua-5.1*/src/"$h.h" "$PREFIX/include/lua5.1/internal/" || { rm -rf "$tmp"; return 1; }
  done
  rm -rf "$tmp"
}
have_lua_internal_headers() {
  local h
  for h in "${LUA_INTERNAL_HEADERS[@]}"; do
    [ -f "$PREFIX/include/lua5.1/internal/$h.h" ] || return 1
  done
}

if [ -f "$STAMP" ] && [ -f "$PREFIX/lib/liblua.a" ] && [ -f "$PREFIX/lib/libluabind.a" ]; then
  have_lua_internal_headers || install_lua_internal_headers \
    || die "could not add Lua's internal headers to $PREFIX"
  exit 0
fi

APT="$DEPS/apt"
mkdir -p "$SRC" "$APT/parts" "$APT/lists/partial" "$APT/cache/archives/partial"

have_sources() {
  compgen -G "$SRC/lua5.1_*.orig.tar.*" >/dev/null && compgen -G "$SRC/luabind_*.orig.tar.*" >/dev/null
}

if ! have_sources; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"
  : > "$APT/parts/src.sources"
  : > "$APT/parts/src.list"
  # deb822 stanzas of this release's suites, turned into deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '
      BEGIN { RS=""; ORS="\n\n" }
      {
        keep = 0; n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) if (lines[i] ~ "^Suites:" && lines[i] ~ ("[[:space:]]" rel "([-[:space:]]|$)")) keep = 1
        if (!keep) next
        out = ""
        for (i = 1; i <= n; i++) {
          l = lines[i]
          if (l ~ /^Types:/) l = "Types: deb-src"
          out = out l "\n"
        }
        printf "%s\n", out
      }' "$f" >> "$APT/parts/src.sources"
  done
  # one-line entries of this release, turned into deb-src.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ ("^" rel "(-|$)")) { $1 = "deb-src"; print; next } }' "$f" >> "$APT/parts/src.list"
  done
  [ -s "$APT/parts/src.sources" ] || [ -s "$APT/parts/src.list" ] || die "no Debian '$codename' entries in the apt sources to derive deb-src from"
  [ -s "$APT/parts/src.list" ] || rm -f "$APT/parts/src.list"
  [ -s "$APT/parts/src.sources" ] || rm -f "$APT/parts/src.sources"
  chmod -R a+rX "$DEPS" 2>/dev/null || true
  APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT/parts"
            -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache"
            -o APT::Sandbox::User=root)
  say "fetching the source packages lua5.1 and luabind"
  apt-get "${APT_OPTS[@]}" -q update || die "apt-get update of the private deb-src lists failed"
  (cd "$SRC" && apt-get "${APT_OPTS[@]}" -q source --download-only lua5.1 luabind) \
    || die "apt-get source lua5.1 luabind failed"
  have_sources || die "the source packages did not arrive"
fi

BUILD="$DEPS/build"
rm -rf "$BUILD" "$PREFIX"
mkdir -p "$BUILD" "$PREFIX/include" "$PREFIX/lib" "$PREFIX/bin"

# ------------------------------------------------------------------ Lua 5.1
say "building Lua 5.1 (float numbers)"
tar -xf "$(compgen -G "$SRC/lua5.1_*.orig.tar.*" | head -1)" -C "$BUILD"
LUADIR=$(find "$BUILD" -maxdepth 1 -type d -name 'lua-5.1*' | head -1)
[ -n "$LUADIR" ] || die "Lua source folder not found in the tarball"
CONF="$LUADIR/src/luaconf.h"
sed -i \
  -e 's/^#define LUA_NUMBER_DOUBLE$//' \
  -e 's/^#define LUA_NUMBER[[:space:]]\{1,\}double$/#define LUA_NUMBER\tfloat/' \
  -e 's/^#define LUA_NUMBER_SCAN[[:space:]].*$/#define LUA_NUMBER_SCAN\t\t"%f"/' \
  -e 's/^#define LUA_NUMBER_FMT[[:space:]].*$/#define LUA_NUMBER_FMT\t\t"%.7g"/' \
  "$CONF"
grep -q '^#define LUA_NUMBER[[:space:]]float$' "$CONF" || die "luaconf.h: LUA_NUMBER not switched to float"
grep -q '^#define LUAI_UACNUMBER[[:space:]]double$' "$CONF" || die "luaconf.h: LUAI_UACNUMBER is not double"
grep -q '^#define LUA_NUMBER_DOUBLE' "$CONF" && die "luaconf.h: LUA_NUMBER_DOUBLE still defined"
grep -q 'LUA_NUMBER_FMT[[:space:]]*"%.7g"' "$CONF" || die "luaconf.h: print format not set"
# Userdata keep Lua's own 8-byte alignment: luabind's instance part is built
# for that below, so an instance takes 96 bytes rather than 112.
grep -q '^#define LUAI_USER_ALIGNMENT_T[[:space:]]*union { double u; void \*s; long l; }$' "$CONF" \
  || die "luaconf.h: userdata alignment is not Lua's 8 bytes"
# 'posix' leaves out LUA_USE_DLOPEN: scripts cannot load native code.
make -C "$LUADIR/src" -j"$JOBS" posix \
  MYCFLAGS="-fPIC -O2 -g" >"$BUILD/lua-build.log" 2>&1 || { tail -30 "$BUILD/lua-build.log"; die "Lua build failed"; }
cp "$LUADIR/src/liblua.a" "$PREFIX/lib/"
cp "$LUADIR/src/lua" "$LUADIR/src/luac" "$PREFIX/bin/"
mkdir -p "$PREFIX/include/lua5.1"
cp "$LUADIR/src/lua.h" "$LUADIR/src/luaconf.h" "$LUADIR/src/lualib.h" "$LUADIR/src/lauxlib.h" "$LUADIR/etc/lua.hpp" "$PREFIX/include/lua5.1/"
install_lua_internal_headers || die "Lua's internal headers not installed"

# ------------------------------------------------------------------ luabind
say "building luabind"
tar -xf "$(compgen -G "$SRC/luabind_*.orig.tar.*" | head -1)" -C "$BUILD"
LBDIR=$(find "$BUILD" -maxdepth 1 -type d -name 'luabind*' | head -1)
[ -n "$LBDIR" ] || die "luabind source folder not found in the tarball"
# Debian's own patches for the current compilers and Boost, when the package has them.
DEBTAR=$(compgen -G "$SRC/luabind_*.debian.tar.*" | head -1 || true)
if [ -n "$DEBTAR" ]; then
  tar -xf "$DEBTAR" -C "$LBDIR"
  if [ -f "$LBDIR/debian/patches/series" ]; then
    while read -r p _; do
      case "$p" in ''|'#'*) continue ;; esac
      patch -d "$LBDIR" -p1 -s < "$LBDIR/debian/patches/$p" || die "luabind patch $p did not apply"
    done < "$LBDIR/debian/patches/series"
  fi
fi
# The buffer inside each instance (luabind's object_rep) that holds the
# instance's holder: aligned to 8 bytes, all its holders need (pointers and
# small values), rather than to long double's 16, which padded every instance
# from 56 to 64 bytes and asked Lua for 16-byte aligned userdata.
OBJREP="$LBDIR/luabind/detail/object_rep.hpp"
sed -i 's/boost::aligned_storage<instance_buffer_size> m_instance_buffer;/boost::aligned_storage<instance_buffer_size, 8> m_instance_buffer;/' "$OBJREP"
grep -q 'aligned_storage<instance_buffer_size, 8> m_instance_buffer;' "$OBJREP" \
  || die "luabind: object_rep's instance buffer not set to 8-byte alignment"
# Only the library is wanted: the documentation folder asks git about the
# surrounding checkout, which is ours, not luabind's.
sed -i 's/^[[:space:]]*add_subdirectory(doc)/# &/' "$LBDIR/CMakeLists.txt"
cmake -S "$LBDIR" -B "$BUILD/luabind-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_TESTING=OFF \
  -DLUABIND_LUA_VERSION=51 \
  -DLUA_INCLUDE_DIR="$PREFIX/include/lua5.1" \
  -DLUA_LIBRARY="$PREFIX/lib/liblua.a" \
  -DCMAKE_CXX_FLAGS="-DLUABIND_USE_CXX11" \
  >"$BUILD/luabind-configure.log" 2>&1 || { tail -30 "$BUILD/luabind-configure.log"; die "luabind configure failed"; }
cmake --build "$BUILD/luabind-build" -j"$JOBS" >"$BUILD/luabind-build.log" 2>&1 \
  || { tail -40 "$BUILD/luabind-build.log"; die "luabind build failed"; }
LBLIB=$(find "$BUILD/luabind-build" -name 'libluabind*.a' | head -1)
[ -n "$LBLIB" ] || die "luabind library not found after the build"
cp "$LBLIB" "$PREFIX/lib/libluabind.a"
cp -r "$LBDIR/luabind" "$PREFIX/include/"
# the configuration header the library was built with
cp "$BUILD/luabind-build/luabind/build_information.hpp" "$PREFIX/include/luabind/" \
  || die "luabind's build_information.hpp not found"

touch "$STAMP"
say "Lua and luabind ready in $PREFIX"
