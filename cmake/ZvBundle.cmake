# The game's own bundle: bundle/ in the source tree laid out as the folder
# "Resources" of the build, beside the executable `zorvex`:
#   Resources/manifest.json                 copied
#   Resources/lua/<path>.luc                bundle/lua/<path>.lua compiled by
#                                           the project's own luac (float numbers)
#   Resources/textures, sounds, music       copied
#   Resources/fonts/HelveticaNeue           the default face (src/resources)
# The target zv_bundle makes it; the built-in digests are taken from it.

set(ZV_BUNDLE_SOURCE "${CMAKE_SOURCE_DIR}/bundle")
set(ZV_BUNDLE_OUTPUT "${CMAKE_BINARY_DIR}/Resources")
set(ZV_LUAC "${CMAKE_SOURCE_DIR}/.deps/prefix/bin/luac")

file(GLOB_RECURSE zv_bundle_scripts CONFIGURE_DEPENDS RELATIVE "${ZV_BUNDLE_SOURCE}/lua"
     "${ZV_BUNDLE_SOURCE}/lua/*.lua")
file(GLOB_RECURSE zv_bundle_assets CONFIGURE_DEPENDS RELATIVE "${ZV_BUNDLE_SOURCE}"
     "${ZV_BUNDLE_SOURCE}/textures/*" "${ZV_BUNDLE_SOURCE}/sounds/*" "${ZV_BUNDLE_SOURCE}/music/*")
set(zv_bundle_outputs)
foreach(script ${zv_bundle_scripts})
  string(REGEX REPLACE "\\.lua$" ".luc" compiled "${script}")
  set(out "${ZV_BUNDLE_OUTPUT}/lua/${compiled}")
  get_filename_component(dir "${out}" DIRECTORY)
  # Run from the script folder so that the chunk's name is its bundle path.
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${ZV_LUAC}" -o "${out}" "${script}"
    WORKING_DIRECTORY "${ZV_BUNDLE_SOURCE}/lua"
    DEPENDS "${ZV_BUNDLE_SOURCE}/lua/${script}" "${ZV_LUAC}"
    COMMENT "Compiling ${script}"
    VERBATIM)
  list(APPEND zv_bundle_outputs "${out}")
endforeach()
foreach(asset manifest.json ${zv_bundle_assets})
  set(out "${ZV_BUNDLE_OUTPUT}/${asset}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${ZV_BUNDLE_SOURCE}/${asset}" "${out}"
    DEPENDS "${ZV_BUNDLE_SOURCE}/${asset}"
    VERBATIM)
  list(APPEND zv_bundle_outputs "${out}")
endforeach()
add_custom_target(zv_bundle ALL DEPENDS ${zv_bundle_outputs})
