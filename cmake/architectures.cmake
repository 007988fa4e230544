# SPDX-License-Identifier: MIT
# The architectures that the release makes packages for: those that the
# release's Debian (platform.cmake) releases for, and riscv64, which came
# with Debian 13 and which the release's Debian still has cross compilers
# for. Each row: the Debian name; the rpm name where Fedora releases for it
# too as a primary architecture (or -); the ceiling, the newest C library
# symbol version that a binary may need: GLIBC_2.17, that of the oldest
# glibc in support (RHEL 7), or the architecture's first glibc where that
# came later (and at least 2.34 once the oldest C library is 2.34 or later,
# whose start files need it); and the hardening beyond what all get, as
# Debian 13's dpkg-buildflags gives it with hardening=+all (Debian 12's
# gives none). HACKING.md has the recipe for a new row. dpkg-architecture knows the
# rest (the GNU type, the multiarch folder); the compiler knows the byte order.
set(sheetsize_architectures
  "amd64    x86_64  2.17 -fstack-clash-protection -fcf-protection"
  "arm64    aarch64 2.17 -fstack-clash-protection -mbranch-protection=standard"
  "armel    -       2.17 -fstack-clash-protection time64"
  "armhf    -       2.17 -fstack-clash-protection time64"
  "i386     -       2.17"
  "mips64el -       2.17"
  "mipsel   -       2.17 time64"
  "ppc64el  ppc64le 2.17"
  "riscv64  -       2.27"
  "s390x    s390x   2.17")
set(sheetsize_hardening_all
  -g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2 -fPIE)
set(sheetsize_hardening_link -pie -Wl,-z,relro -Wl,-z,now)
# 32-bit architectures whose C library gives 64-bit file offsets and time only when asked.
set(sheetsize_hardening_time64 -D_LARGEFILE_SOURCE -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)

set(sheetsize_architecture_names)
foreach(row IN LISTS sheetsize_architectures)
  string(REGEX MATCH "^[a-z0-9]+" name "${row}")
  list(APPEND sheetsize_architecture_names ${name})
endforeach()

# Sets, for the Debian architecture ARCH: sheetsize_gnu_type,
# sheetsize_multiarch, sheetsize_rpm_arch (empty where there is none),
# sheetsize_glibc_ceiling, sheetsize_cflags and sheetsize_ldflags (each a list).
function(sheetsize_architecture arch)
  set(found)
  foreach(row IN LISTS sheetsize_architectures)
    separate_arguments(row UNIX_COMMAND "${row}")
    list(GET row 0 name)
    if(name STREQUAL arch)
      set(found ${row})
    endif()
  endforeach()
  if(NOT found)
    string(REPLACE ";" ", " names "${sheetsize_architecture_names}")
    message(FATAL_ERROR "unknown architecture \"${arch}\"; the table in cmake/architectures.cmake has: ${names}")
  endif()
  list(GET found 1 rpm_arch)
  list(GET found 2 ceiling)
  set(extra ${found})
  list(REMOVE_AT extra 0 1 2)
  list(TRANSFORM extra REPLACE "^time64$" "${sheetsize_hardening_time64}")
  execute_process(COMMAND dpkg-architecture -a${arch}
    OUTPUT_VARIABLE answer ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-architecture (from dpkg-dev) cannot describe ${arch}")
  endif()
  foreach(var GNU_TYPE MULTIARCH)
    string(REGEX MATCH "DEB_HOST_${var}=([^\n]*)" _ "${answer}")
    set(${var} ${CMAKE_MATCH_1})
  endforeach()
  if(rpm_arch STREQUAL "-")
    set(rpm_arch)
  endif()
  set(sheetsize_gnu_type ${GNU_TYPE} PARENT_SCOPE)
  set(sheetsize_multiarch ${MULTIARCH} PARENT_SCOPE)
  set(sheetsize_rpm_arch ${rpm_arch} PARENT_SCOPE)
  set(sheetsize_glibc_ceiling ${ceiling} PARENT_SCOPE)
  set(sheetsize_cflags ${sheetsize_hardening_all} ${extra} PARENT_SCOPE)
  set(sheetsize_ldflags ${sheetsize_hardening_link} PARENT_SCOPE)
endfunction()

# cmake -P cmake/architectures.cmake prints the names, for scripts.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE ";" " " names "${sheetsize_architecture_names}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${names}")
endif()
