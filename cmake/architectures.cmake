# SPDX-License-Identifier: MIT
# The architectures that Debian 12 releases for. Each row: the Debian name, the
# rpm name where Fedora releases for it too (or -), and the hardening beyond
# what all get, as Debian 13's dpkg-buildflags gives it with hardening=+all.
# dpkg-architecture knows the rest (the GNU type, the multiarch folder); the
# compiler knows the byte order.
set(sheetsize_architectures
  "amd64    x86_64  -fstack-clash-protection -fcf-protection"
  "arm64    aarch64 -fstack-clash-protection -mbranch-protection=standard"
  "armel    -       -fstack-clash-protection time64"
  "armhf    -       -fstack-clash-protection time64"
  "i386     -"
  "mips64el -"
  "mipsel   -       time64"
  "ppc64el  ppc64le"
  "s390x    s390x")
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
# sheetsize_multiarch, sheetsize_rpm_arch (empty where there is none), sheetsize_cflags and
# sheetsize_ldflags (each a list).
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
    message(FATAL_ERROR "unknown architecture \"${arch}\"; Debian releases for: ${names}")
  endif()
  list(GET found 1 rpm_arch)
  set(extra ${found})
  list(REMOVE_AT extra 0 1)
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
  set(sheetsize_cflags ${sheetsize_hardening_all} ${extra} PARENT_SCOPE)
  set(sheetsize_ldflags ${sheetsize_hardening_link} PARENT_SCOPE)
endfunction()

# cmake -P cmake/architectures.cmake prints the names, for scripts.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE ";" " " names "${sheetsize_architecture_names}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${names}")
endif()
