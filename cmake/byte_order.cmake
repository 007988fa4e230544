# SPDX-License-Identifier: MIT
# SHEETSIZE_BYTE_ORDER, big or little: the byte order of the target, which
# the locale files compiled for the program must share, since the C library
# ignores files of the other order. A cache value wins; otherwise the
# compiler tells, so that any cross build (a distribution's toolchain file
# or its -DCMAKE_CXX_COMPILER) gets it right.
set(SHEETSIZE_BYTE_ORDER "" CACHE STRING "Byte order of the target, big or little (empty: as the compiler reports)")
if(SHEETSIZE_BYTE_ORDER STREQUAL "")
  if(CMAKE_CXX_BYTE_ORDER) # CMake 3.20 and later
    set(big_endian OFF)
    if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
      set(big_endian ON)
    endif()
  else()
    include(TestBigEndian)
    test_big_endian(big_endian)
  endif()
  if(big_endian)
    set(SHEETSIZE_BYTE_ORDER big)
  else()
    set(SHEETSIZE_BYTE_ORDER little)
  endif()
elseif(NOT SHEETSIZE_BYTE_ORDER MATCHES "^(big|little)$")
  message(FATAL_ERROR "SHEETSIZE_BYTE_ORDER is \"${SHEETSIZE_BYTE_ORDER}\": give big or little, or leave it empty")
endif()
message(STATUS "Byte order of the target: ${SHEETSIZE_BYTE_ORDER}")
