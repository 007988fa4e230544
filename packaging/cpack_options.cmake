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
else()
  set(CPACK_COMPONENTS_ALL program doc)
endif()
