# SPDX-License-Identifier: MIT
# What the release stands on, in one place; the architectures are the table
# in architectures.cmake. The build passes these to the scripts and checks.
# Scripts that run before any build read one with
#   cmake -P cmake/platform.cmake NAME        (NAME without sheetsize_)
# which prints its value, a list as words. HACKING.md ("Common changes") says
# what moving each one takes.

# The oldest Debian release, whose C library every binary is built against
# and proven on (package.oldest-glibc), and that library's glibc version.
set(sheetsize_oldest_debian bullseye)
set(sheetsize_oldest_glibc 2.31)

# The Debian release that the official release is made on: its cross
# compilers build every binary, and there CI fails when one is missing.
set(sheetsize_release_debian bookworm)

# Where each architecture's Depends comes from: the symbols file of
# libc6:ARCH in the release's Debian, or, for an architecture that it does
# not release for, in the oldest Debian release that does.
set(sheetsize_symbols_debian ${sheetsize_release_debian})
set(sheetsize_symbols_debian_riscv64 trixie)

# The Debian releases that the amd64 package is installed on for real
# (package.install.RELEASE).
set(sheetsize_install_debians bullseye bookworm trixie)

# CI's Debian roots: the second Debian that the whole suite runs on, and the
# one of the plain build. The plain build's stands on its own, not on the
# oldest C library: its CMake is the oldest that CMakeLists.txt takes.
set(sheetsize_suite_debian trixie)
set(sheetsize_plain_debian bullseye)

# The rpm packages' release number, which starts again at 1 with each version.
set(sheetsize_rpm_release 1)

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

# The Debian release whose libc6:ARCH gives ARCH's symbols file.
function(sheetsize_symbols_debian_of arch out)
  if(DEFINED sheetsize_symbols_debian_${arch})
    set(${out} ${sheetsize_symbols_debian_${arch}} PARENT_SCOPE)
  else()
    set(${out} ${sheetsize_symbols_debian} PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED sheetsize_${CMAKE_ARGV3} OR CMAKE_ARGV3 STREQUAL "")
    get_cmake_property(names VARIABLES)
    list(FILTER names INCLUDE REGEX "^sheetsize_")
    list(TRANSFORM names REPLACE "^sheetsize_" "")
    string(REPLACE ";" " " names "${names}")
    message(FATAL_ERROR "usage: cmake -P ${CMAKE_CURRENT_LIST_FILE} NAME, with NAME one of: ${names}")
  endif()
  string(REPLACE ";" " " value "${sheetsize_${CMAKE_ARGV3}}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${value}")
endif()
