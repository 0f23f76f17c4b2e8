# Built-in integrity data: the digest of a bundle's manifest.json and of
# every shipped script (src/game/ShippedScripts.txt), generated at build time
# by GenerateIntegrityData.cmake from the bundle's own files.
#
# ZV_INTEGRITY_BUNDLE names the bundle whose digests the program carries;
# point it at another bundle to build in that bundle's digests. When the
# bundle is itself a build product, ZV_INTEGRITY_BUNDLE_TARGET names the
# target that makes it, so its files exist before they are hashed.
# By default the program carries the digests of its own bundle, the
# Resources folder the build lays out beside the executable, as the build
# produced it from bundle/ (ZvBundle.cmake).
set(ZV_OWN_BUNDLE "${CMAKE_BINARY_DIR}/Resources")
set(ZV_INTEGRITY_BUNDLE "${ZV_OWN_BUNDLE}"
    CACHE PATH "Bundle whose manifest and script digests are built into the program")
set(ZV_INTEGRITY_BUNDLE_TARGET "zv_bundle"
    CACHE STRING "Target that makes ZV_INTEGRITY_BUNDLE before it is hashed (empty: none)")
# A build folder configured before the program had a bundle of its own
# still holds the earlier default: it follows the new one.
if(ZV_INTEGRITY_BUNDLE STREQUAL "${CMAKE_SOURCE_DIR}/tests/game/integrity/bundle")
  set(ZV_INTEGRITY_BUNDLE "${ZV_OWN_BUNDLE}" CACHE PATH
      "Bundle whose manifest and script digests are built into the program" FORCE)
  set(ZV_INTEGRITY_BUNDLE_TARGET "zv_bundle" CACHE STRING
      "Target that makes ZV_INTEGRITY_BUNDLE before it is hashed (empty: none)" FORCE)
endif()

# zv_integrity_data(TARGET BUNDLE FUNCTION): adds to TARGET a source that
# defines `const zv::IntegrityData& zv::FUNCTION()` with the digests of
# BUNDLE. For the program's own bundle the digests are the records the
# build made when it produced each file from bundle/ (ZvBundle.cmake), so
# only the sources decide them; another bundle is hashed as it stands. The
# source is generated again only when a record, the bundle's files or the
# list change (a build with nothing to do does nothing), and rewritten only
# when its text changes.
function(zv_integrity_data target bundle function)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp")
  set(generator "${CMAKE_SOURCE_DIR}/cmake/GenerateIntegrityData.cmake")
  set(list "${CMAKE_SOURCE_DIR}/src/game/ShippedScripts.txt")
  if(bundle STREQUAL "${ZV_OWN_BUNDLE}")
    set(layout "${ZV_BUNDLE_SOURCE}")
    set(records "-DDIGESTS=${ZV_BUNDLE_DIGESTS}")
    set(inputs ${ZV_BUNDLE_DIGEST_RECORDS} "${ZV_BUNDLE_SOURCE}/manifest.json")
  else()
    set(layout "${bundle}")
    set(records)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${bundle}/*")
  endif()
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} "-DBUNDLE=${layout}" ${records} "-DLIST=${list}"
            "-DOUTPUT=${out}" "-DFUNCTION=${function}" -P "${generator}"
    DEPENDS ${inputs} "${list}" "${generator}"
    COMMENT "Taking the digests of ${bundle}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
