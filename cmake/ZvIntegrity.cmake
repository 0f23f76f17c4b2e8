# Built-in integrity data: the digest of a bundle's manifest.json and of
# every shipped script (src/game/ShippedScripts.txt), generated at build time
# by GenerateIntegrityData.cmake from the bundle's own files.
#
# ZV_INTEGRITY_BUNDLE names the bundle whose digests the program carries;
# point it at another bundle to build in that bundle's digests. When the
# bundle is itself a build product, ZV_INTEGRITY_BUNDLE_TARGET names the
# target that makes it, so its files exist before they are hashed.
# By default the program carries the digests of its own bundle, the
# Resources folder the build lays out beside the executable (ZvBundle.cmake).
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
# BUNDLE. The digests are taken anew at every build (the source is rewritten
# only when they change); returns the generating target in
# ZV_INTEGRITY_GENERATOR.
function(zv_integrity_data target bundle function)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp")
  set(generator "${target}_${function}")
  add_custom_target(${generator}
    COMMAND ${CMAKE_COMMAND} "-DBUNDLE=${bundle}"
            "-DLIST=${CMAKE_SOURCE_DIR}/src/game/ShippedScripts.txt"
            "-DOUTPUT=${out}" "-DFUNCTION=${function}"
            -P "${CMAKE_SOURCE_DIR}/cmake/GenerateIntegrityData.cmake"
    BYPRODUCTS "${out}"
    COMMENT "Taking the digests of ${bundle}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  add_dependencies(${target} ${generator})
  set(ZV_INTEGRITY_GENERATOR ${generator} PARENT_SCOPE)
endfunction()
