# SPDX-License-Identifier: MIT
# Builds for the Debian architecture SHEETSIZE_ARCH (a cache variable, or
# else the environment's) with Debian's cross compiler for it, from
# crossbuild-essential-ARCH, and its multiarch libraries (libgtest-dev:ARCH).
# What is built runs through the machine's binfmt entries (qemu-user-static).
#
# With SHEETSIZE_SYSROOT, a folder that holds another C library for ARCH as
# Debian's libc6-dev-ARCH-cross lays it out (usr/GNU_TYPE/include and lib),
# the program is built against that C library instead: the compiler keeps
# its own C++ and built-in headers, the C headers and libraries are the
# folder's. The release builds so against an older C library.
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
set(SHEETSIZE_SYSROOT "" CACHE PATH "Folder with the C library to build against (empty: the compiler's own)")
# try_compile projects read this file again and need the settings too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHEETSIZE_ARCH SHEETSIZE_SYSROOT)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${sheetsize_gnu_type})
set(CMAKE_CXX_COMPILER ${sheetsize_gnu_type}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${sheetsize_multiarch})
set(SHEETSIZE_RPM_ARCH ${sheetsize_rpm_arch})

if(SHEETSIZE_SYSROOT)
  set(libc ${SHEETSIZE_SYSROOT}/usr/${sheetsize_gnu_type})
  if(NOT EXISTS ${libc}/include/stdio.h OR NOT EXISTS ${libc}/lib/libc.so)
    message(FATAL_ERROR "${SHEETSIZE_SYSROOT} holds no C library for ${SHEETSIZE_ARCH} under usr/${sheetsize_gnu_type}")
  endif()
  # The compiler's header folders, of which its own (C++ and built-in) stay
  # and the C library's are replaced; the order is kept for #include_next.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE gcc_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(gcc_dir "${gcc_dir}" DIRECTORY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE verbose)
  string(REGEX REPLACE ".*search starts here:\n(.*)End of search list.*" "\\1" dirs "${verbose}")
  string(REGEX REPLACE "[ \n]+" ";" dirs "${dirs}")
  set(flags -nostdinc)
  foreach(dir IN LISTS dirs)
    get_filename_component(dir "${dir}" ABSOLUTE)
    string(FIND "${dir}/" "${gcc_dir}/" in_gcc)
    if(dir MATCHES "/c\\+\\+/" OR in_gcc EQUAL 0)
      list(APPEND flags -isystem ${dir})
    endif()
  endforeach()
  list(APPEND flags -isystem ${libc}/include)
  string(JOIN " " CMAKE_CXX_FLAGS_INIT ${flags})
  # The sysroot also makes the linker read the paths in libc.so inside it.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "--sysroot=${SHEETSIZE_SYSROOT} -B${libc}/lib/ -L${libc}/lib")
endif()
