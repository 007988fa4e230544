# SPDX-License-Identifier: MIT
# Builds for the Debian architecture SHEETSIZE_ARCH (a cache variable, or
# else the environment's) with Debian's cross compiler for it, from
# crossbuild-essential-ARCH, and its multiarch libraries (libgtest-dev:ARCH).
# What is built runs through the machine's binfmt entries (qemu-user-static).
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
if(NOT SHEETSIZE_ARCH)
  set(SHEETSIZE_ARCH "$ENV{SHEETSIZE_ARCH}")
endif()
if(NOT SHEETSIZE_ARCH)
  string(REPLACE ";" ", " names "${sheetsize_architecture_names}")
  message(FATAL_ERROR "set SHEETSIZE_ARCH to one of: ${names}")
endif()
sheetsize_architecture(${SHEETSIZE_ARCH})
set(SHEETSIZE_ARCH ${SHEETSIZE_ARCH} CACHE STRING "Debian architecture to build for")
# try_compile projects read this file again and need the name too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHEETSIZE_ARCH)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${sheetsize_gnu_type})
set(CMAKE_CXX_COMPILER ${sheetsize_gnu_type}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${sheetsize_multiarch})
set(SHEETSIZE_BYTE_ORDER ${sheetsize_byte_order})
set(SHEETSIZE_RPM_ARCH ${sheetsize_rpm_arch})
