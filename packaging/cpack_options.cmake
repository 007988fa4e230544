# SPDX-License-Identifier: MIT
# Read by cpack before each generator runs.

# The same source gives the same packages: time stamps are the release date
# unless SOURCE_DATE_EPOCH names another.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SHEETSIZE_RELEASE_EPOCH}")
endif()

# Debian wants its copyright file and changelog in place of the plain ones.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program debian)
  execute_process(
    COMMAND sh ${CPACK_SHEETSIZE_SHLIBDEPS} ${CPACK_SHEETSIZE_BINARY} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
            ${CPACK_SHEETSIZE_LIBC6}
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_DEPENDS OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compute the .deb's Depends")
  endif()
else()
  set(CPACK_COMPONENTS_ALL program doc)
endif()
