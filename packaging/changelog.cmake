# SPDX-License-Identifier: MIT
# The changelog beside this file is the one record of releases. Its newest
# entry must be the version that project() names; its date is the release
# date, which the man page shows and the packages' time stamps default to.
set(sheetsize_changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(sheetsize_changelog_tool ${CMAKE_CURRENT_LIST_DIR}/changelog.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${sheetsize_changelog} ${sheetsize_changelog_tool})
execute_process(COMMAND sh ${sheetsize_changelog_tool} latest ${sheetsize_changelog}
  OUTPUT_VARIABLE latest OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read ${sheetsize_changelog}")
endif()
separate_arguments(latest UNIX_COMMAND "${latest}")
list(GET latest 0 version)
list(GET latest 1 sheetsize_release_date)
list(GET latest 2 sheetsize_release_epoch)
if(NOT version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${sheetsize_changelog}: the newest release is ${version}, "
    "but project() says ${PROJECT_VERSION}: bump the one or add an entry to the other")
endif()
