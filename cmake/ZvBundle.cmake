# The game's own bundle: bundle/ in the source tree laid out as the folder
# "Resources" of the build, beside the executable `zorvex`:
#   Resources/manifest.json                 copied
#   Resources/lua/<path>.luc                bundle/lua/<path>.lua compiled by
#                                           the project's own luac (float numbers)
#   Resources/textures, sounds, music       copied
#   Resources/fonts/HelveticaNeue           the default face (src/resources)
# The target zv_bundle makes it. The command that produces a file of it also
# records that file's digest under ZV_BUNDLE_DIGESTS (<path>.md5): the
# built-in digests are taken from these records, never from the folder, so
# a file edited in Resources is refused at run time rather than trusted by
# the next build (ZvIntegrity.cmake).

set(ZV_BUNDLE_SOURCE "${CMAKE_SOURCE_DIR}/bundle")
set(ZV_BUNDLE_OUTPUT "${CMAKE_BINARY_DIR}/Resources")
set(ZV_BUNDLE_DIGESTS "${CMAKE_BINARY_DIR}/bundle-digests")
set(ZV_LUAC "${CMAKE_SOURCE_DIR}/.deps/prefix/bin/luac")

file(GLOB_RECURSE zv_bundle_scripts CONFIGURE_DEPENDS RELATIVE "${ZV_BUNDLE_SOURCE}/lua"
     "${ZV_BUNDLE_SOURCE}/lua/*.lua")
file(GLOB_RECURSE zv_bundle_assets CONFIGURE_DEPENDS RELATIVE "${ZV_BUNDLE_SOURCE}"
     "${ZV_BUNDLE_SOURCE}/textures/*" "${ZV_BUNDLE_SOURCE}/sounds/*" "${ZV_BUNDLE_SOURCE}/music/*")
set(zv_bundle_outputs)
# The records the built-in digests are taken from: the manifest's and the
# scripts' (ZvIntegrity.cmake).
set(ZV_BUNDLE_DIGEST_RECORDS)
set(zv_record_digest "${CMAKE_SOURCE_DIR}/cmake/RecordDigest.cmake")
foreach(script ${zv_bundle_scripts})
  string(REGEX REPLACE "\\.lua$" ".luc" compiled "${script}")
  set(out "${ZV_BUNDLE_OUTPUT}/lua/${compiled}")
  set(record "${ZV_BUNDLE_DIGESTS}/lua/${compiled}.md5")
  get_filename_component(dir "${out}" DIRECTORY)
  # Run from the script folder so that the chunk's name is its bundle path.
  add_custom_command(OUTPUT "${out}" "${record}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${ZV_LUAC}" -o "${out}" "${script}"
    COMMAND ${CMAKE_COMMAND} "-DFILE=${out}" "-DRECORD=${record}" -P "${zv_record_digest}"
    WORKING_DIRECTORY "${ZV_BUNDLE_SOURCE}/lua"
    DEPENDS "${ZV_BUNDLE_SOURCE}/lua/${script}" "${ZV_LUAC}" "${zv_record_digest}"
    COMMENT "Compiling ${script}"
    VERBATIM)
  list(APPEND zv_bundle_outputs "${out}")
  list(APPEND ZV_BUNDLE_DIGEST_RECORDS "${record}")
endforeach()
foreach(asset manifest.json ${zv_bundle_assets})
  set(out "${ZV_BUNDLE_OUTPUT}/${asset}")
  set(commands COMMAND ${CMAKE_COMMAND} -E copy "${ZV_BUNDLE_SOURCE}/${asset}" "${out}")
  set(outputs "${out}")
  if(asset STREQUAL "manifest.json")
    set(record "${ZV_BUNDLE_DIGESTS}/manifest.json.md5")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} "-DFILE=${out}" "-DRECORD=${record}"
         -P "${zv_record_digest}")
    list(APPEND outputs "${record}")
    list(APPEND ZV_BUNDLE_DIGEST_RECORDS "${record}")
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands}
    DEPENDS "${ZV_BUNDLE_SOURCE}/${asset}" "${zv_record_digest}"
    VERBATIM)
  list(APPEND zv_bundle_outputs "${out}")
endforeach()
add_custom_target(zv_bundle ALL DEPENDS ${zv_bundle_outputs})
