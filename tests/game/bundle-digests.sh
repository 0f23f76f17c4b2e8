#!/bin/sh
# The build of the bundle and of its built-in digests, in a small project of
# its own over the repository's cmake/ files and bundle/: a second build with
# nothing to do does nothing, and files edited in the built Resources folder
# never reach the digests (they come from what the build produced itself).
#   bundle-digests.sh SOURCE_DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project="$work/project"
mkdir -p "$project/src/game"
ln -s "$source_dir/cmake" "$source_dir/bundle" "$source_dir/.deps" "$project/"
ln -s "$source_dir/src/game/ShippedScripts.txt" "$project/src/game/"
cat > "$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(bundle_digests NONE)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_SOURCE_DIR}/cmake")
include(ZvIntegrity)
include(ZvBundle)
# The generated source is made, not compiled.
add_custom_target(probe ALL)
zv_integrity_data(probe "${ZV_INTEGRITY_BUNDLE}" builtInIntegrityData)
add_dependencies(probe zv_bundle)
CMAKE
build="$work/build"
fail() { echo "FAIL: $*"; exit 1; }
cmake -S "$project" -B "$build" -G Ninja >/dev/null || fail "configure"
cmake --build "$build" >"$work/first.log" 2>&1 || { cat "$work/first.log"; fail "first build"; }
generated="$build/builtInIntegrityData.cpp"
[ -f "$generated" ] || fail "no generated digests"
cp "$generated" "$work/digests.cpp"

cmake --build "$build" >"$work/second.log" 2>&1 || fail "second build"
if grep -E "Taking the digests|Compiling|Building|Linking" "$work/second.log"; then
    fail "a build with nothing to do did work"
fi

# Edited build products, newer than their sources.
sleep 1
echo "-- edited" >>"$build/Resources/lua/engine.luc"
echo " " >>"$build/Resources/manifest.json"
cmake --build "$build" >"$work/third.log" 2>&1 || fail "third build"
cmp -s "$generated" "$work/digests.cpp" || {
    diff "$work/digests.cpp" "$generated"
    fail "edited files of Resources changed the built-in digests"
}
echo "ok"
