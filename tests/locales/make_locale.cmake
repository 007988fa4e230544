# SPDX-License-Identifier: MIT
# Compiles one fixture locale into OUTPUT (a directory) with localedef.
# Its paper is copied from the locale PAPER_FROM, or else is HEIGHT by WIDTH;
# BYTE_ORDER, big or little, is the files' byte order (the host's when empty).
# cmake -DLOCALEDEF=... -DOUTPUT=... [-DBYTE_ORDER=big|little]
#       (-DPAPER_FROM=... | -DHEIGHT=... -DWIDTH=...) -P make_locale.cmake
if(DEFINED PAPER_FROM)
  set(PAPER "copy \"${PAPER_FROM}\"")
else()
  set(PAPER "height ${HEIGHT}\nwidth ${WIDTH}")
endif()
get_filename_component(name "${OUTPUT}" NAME)
get_filename_component(dir "${OUTPUT}" DIRECTORY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/fixture.in" "${dir}/${name}.src" @ONLY)
file(MAKE_DIRECTORY "${dir}")
set(order)
if(BYTE_ORDER)
  set(order --${BYTE_ORDER}-endian)
endif()
execute_process(
  COMMAND "${LOCALEDEF}" ${order} --charmap=UTF-8 --inputfile=${dir}/${name}.src ${OUTPUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "localedef failed for ${name} (status ${status})")
endif()
