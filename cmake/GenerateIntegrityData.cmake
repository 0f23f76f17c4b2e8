# Script mode (cmake -P): writes the C++ source of the built-in integrity
# data of a resource bundle.
#   BUNDLE    the bundle folder (holding manifest.json)
#   LIST      the list of shipped script paths (one a line; '#' comments)
#   OUTPUT    the .cpp file to write (rewritten only when its text changes)
#   FUNCTION  the name of the zv:: function returning the data
#   DIGESTS   optional: a folder of digest records, <path>.md5 holding the
#             hex MD5 of the bundle's file <path> as the build produced it
#             (ZvBundle.cmake). With it BUNDLE only gives the layout (the
#             manifest's text and its "lua" folder) and no file of the
#             bundle itself is hashed.
# The manifest's digest is the MD5 of its exact bytes (a missing manifest
# hashes as no bytes, with a warning). Each listed path gets the MD5 of the
# file of that path under the folder of the manifest's "lua" scheme, or 16
# zero bytes when there is no such file. A file in that folder that the list
# does not name is refused at run time on a verified scheme: it gets a
# warning here.

cmake_minimum_required(VERSION 3.25)

foreach(var BUNDLE LIST OUTPUT FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateIntegrityData: ${var} is not set")
  endif()
endforeach()

set(zero_digest "00000000000000000000000000000000")
# MD5 of no bytes.
set(empty_digest "d41d8cd98f00b204e9800998ecf8427e")

# The digest of the bundle's file `path` (relative to BUNDLE) in `out`, or
# `missing` when there is none.
function(file_digest path missing out)
  set(result "${missing}")
  if(DEFINED DIGESTS)
    if(EXISTS "${DIGESTS}/${path}.md5")
      file(READ "${DIGESTS}/${path}.md5" result)
      string(STRIP "${result}" result)
    endif()
  elseif(EXISTS "${BUNDLE}/${path}" AND NOT IS_DIRECTORY "${BUNDLE}/${path}")
    file(MD5 "${BUNDLE}/${path}" result)
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(digest_bytes hex out)
  string(REGEX REPLACE "(..)" "0x\\1, " bytes "${hex}")
  string(REGEX REPLACE ", $" "" bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

set(manifest "${BUNDLE}/manifest.json")
set(lua_folder "")
if(EXISTS "${manifest}")
  file_digest("manifest.json" "${empty_digest}" manifest_digest)
  file(READ "${manifest}" manifest_text)
  string(JSON count ERROR_VARIABLE json_error LENGTH "${manifest_text}" schemes)
  if(json_error)
    message(WARNING "Integrity data: ${manifest} has no readable \"schemes\" array: ${json_error}")
    set(count 0)
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON scheme ERROR_VARIABLE json_error GET "${manifest_text}" schemes ${i} scheme)
      if(NOT json_error AND scheme STREQUAL "lua")
        string(JSON lua_path ERROR_VARIABLE json_error GET "${manifest_text}" schemes ${i} path)
        if(NOT json_error)
          set(lua_folder "${lua_path}")
        endif()
        break()
      endif()
    endforeach()
  endif()
else()
  message(WARNING "Integrity data: ${manifest} does not exist; its digest is that of no bytes")
  set(manifest_digest "${empty_digest}")
endif()
if(lua_folder STREQUAL "")
  message(WARNING "Integrity data: ${manifest} declares no \"lua\" scheme; every script digest is zero")
endif()

file(STRINGS "${LIST}" lines)
set(listed "")
set(entries "")
set(count 0)
foreach(path IN LISTS lines)
  string(STRIP "${path}" path)
  if(path STREQUAL "" OR path MATCHES "^#")
    continue()
  endif()
  list(APPEND listed "${path}")
  set(digest "${zero_digest}")
  if(IS_ABSOLUTE "${lua_folder}")
    # A folder outside the bundle is hashed where it is.
    if(EXISTS "${lua_folder}/${path}" AND NOT IS_DIRECTORY "${lua_folder}/${path}")
      file(MD5 "${lua_folder}/${path}" digest)
    endif()
  elseif(NOT lua_folder STREQUAL "")
    file_digest("${lua_folder}/${path}" "${zero_digest}" digest)
  endif()
  digest_bytes("${digest}" bytes)
  string(APPEND entries "    {\"${path}\", {${bytes}}},\n")
  math(EXPR count "${count} + 1")
endforeach()

# The scripts present (as the build produced them, with DIGESTS).
set(present "")
if(NOT lua_folder STREQUAL "")
  if(IS_ABSOLUTE "${lua_folder}")
    set(scanned "${lua_folder}")
  elseif(DEFINED DIGESTS)
    set(scanned "${DIGESTS}/${lua_folder}")
  else()
    set(scanned "${BUNDLE}/${lua_folder}")
  endif()
  if(IS_DIRECTORY "${scanned}")
    file(GLOB_RECURSE present RELATIVE "${scanned}" "${scanned}/*")
    if(DEFINED DIGESTS AND NOT IS_ABSOLUTE "${lua_folder}")
      list(TRANSFORM present REPLACE "\\.md5$" "")
    endif()
  endif()
endif()
list(SORT present)
foreach(path IN LISTS present)
  if(NOT path IN_LIST listed)
    message(WARNING "Integrity data: ${lua_folder}/${path} is not a listed script; "
                    "a verified \"lua\" scheme will refuse it")
  endif()
endforeach()

digest_bytes("${manifest_digest}" manifest_bytes)
set(text "// Generated at build time by cmake/GenerateIntegrityData.cmake from the bundle
// ${BUNDLE}
// and the list ${LIST}. Do not edit.

#include \"game/IntegrityData.h\"

namespace zv {

namespace {

const ScriptDigest kScripts[${count}] = {
${entries}};

} // namespace

const IntegrityData& ${FUNCTION}() {
    static const IntegrityData data{{${manifest_bytes}}, kScripts, ${count}};
    return data;
}

} // namespace zv
")

set(old_text "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_text)
endif()
if(NOT old_text STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
