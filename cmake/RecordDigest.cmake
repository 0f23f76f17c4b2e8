# Script mode (cmake -P): writes the MD5 of FILE, as hex text, to RECORD.
# The bundle's build runs it in the same command that produces FILE, so the
# record holds the digest of what the build itself produced.
foreach(var FILE RECORD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RecordDigest: ${var} is not set")
  endif()
endforeach()
file(MD5 "${FILE}" digest)
file(WRITE "${RECORD}" "${digest}")
