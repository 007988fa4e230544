# SPDX-License-Identifier: MIT
# The changelog beside this file is the one record of releases, read before
# project(), which takes its version from the newest entry. That entry's
# date is the man page's, and its date and time the release time, which the
# packages' time stamps default to.
set(sheetsize_changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(sheetsize_changelog_tool ${CMAKE_CURRENT_LIST_DIR}/changelog.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${sheetsize_changelog} ${sheetsize_changelog_tool})
execute_process(COMMAND sh ${sheetsize_changelog_tool} latest ${sheetsize_changelog}
  OUTPUT_VARIABLE latest OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read ${sheetsize_changelog}: ${error}")
endif()
separate_arguments(latest UNIX_COMMAND "${latest}")
list(GET latest 0 sheetsize_version)
list(GET latest 1 sheetsize_release_date)
list(GET latest 2 sheetsize_release_epoch)
