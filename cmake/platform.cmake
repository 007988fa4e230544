# SPDX-License-Identifier: MIT
# What the release stands on, from packaging/platform: each NAME there as
# sheetsize_NAME, a list where it has several words. The architectures are
# cmake/architectures.cmake's. Then the release files' names.
function(sheetsize_read_platform file)
  file(STRINGS ${file} lines REGEX "^[^#]")
  foreach(line IN LISTS lines)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(POP_FRONT words name)
    if(NOT words)
      message(FATAL_ERROR "packaging/platform: \"${line}\" has no value")
    endif()
    set(sheetsize_${name} ${words} PARENT_SCOPE)
  endforeach()
endfunction()
sheetsize_read_platform(${CMAKE_CURRENT_LIST_DIR}/../packaging/platform)

# The release files' names, for VERSION and, for a package, the Debian
# architecture or the rpm one: the checksums, and where the release is
# signed their signature and the public key that verifies both it and the
# .rpm packages; the record of what the release was built from.
set(sheetsize_checksums_name SHA256SUMS)
set(sheetsize_signature_name SHA256SUMS.asc)
set(sheetsize_public_key_name sheetsize-signing-key.asc)
function(sheetsize_record_name version out)
  set(${out} sheetsize-${version}.buildinfo PARENT_SCOPE)
endfunction()
function(sheetsize_tarball_name version out)
  set(${out} sheetsize-${version}.tar.gz PARENT_SCOPE)
endfunction()
function(sheetsize_deb_name version arch out)
  set(${out} sheetsize_${version}_${arch}.deb PARENT_SCOPE)
endfunction()
function(sheetsize_rpm_name version rpm_arch out)
  set(${out} sheetsize-${version}-${sheetsize_rpm_release}.${rpm_arch}.rpm PARENT_SCOPE)
endfunction()
