# SPDX-License-Identifier: MIT
# fixture_locale(VAR DIR NAME BYTE_ORDER ARGS...): compiles the fixture
# locale NAME into DIR at build time, once per build tree, in BYTE_ORDER
# (big, little, or empty for the machine's own; a C library ignores locale
# files of the other order), and appends its LC_PAPER file to VAR. ARGS are
# make_locale.cmake's: -DPAPER_FROM=LOCALE, or -DHEIGHT=MM -DWIDTH=MM.
sheetsize_require(libc-bin localedef)
if(NOT EXISTS /usr/share/i18n/locales/en_US OR NOT EXISTS /usr/share/i18n/charmaps/UTF-8.gz)
  message(FATAL_ERROR "the sources of the locales are missing: install the Debian package locales")
endif()
set(fixture_locale_script ${CMAKE_CURRENT_LIST_DIR}/make_locale.cmake)
function(fixture_locale var dir name byte_order)
  set(out ${dir}/${name})
  add_custom_command(OUTPUT ${out}/LC_PAPER
    COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${LOCALEDEF} -DBYTE_ORDER=${byte_order}
            -DOUTPUT=${out} ${ARGN} -P ${fixture_locale_script}
    DEPENDS ${fixture_locale_script} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fixture.in
    VERBATIM)
  set(${var} ${${var}} ${out}/LC_PAPER PARENT_SCOPE)
endfunction()
