# SPDX-License-Identifier: MIT
# sheetsize_require(PACKAGE PROGRAM...): finds each PROGRAM, as the cache
# variable of its name in upper case with - as _ (READELF for readelf), or
# stops configuring with the Debian package that brings it.
function(sheetsize_require package)
  foreach(program IN LISTS ARGN)
    string(TOUPPER "${program}" var)
    string(REPLACE "-" "_" var "${var}")
    find_program(${var} ${program})
    if(NOT ${var})
      message(FATAL_ERROR "${program} is missing: install the Debian package ${package}")
    endif()
  endforeach()
endfunction()
