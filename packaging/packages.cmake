# SPDX-License-Identifier: MIT
# One architecture's .deb and .rpm, made by cpack from this build: the
# release configures a build like this for each architecture.
include(${CMAKE_CURRENT_LIST_DIR}/control.cmake)
if(NOT SHEETSIZE_ARCH)
  message(FATAL_ERROR "SHEETSIZE_PACKAGE_BUILD needs the toolchain file cmake/cross.cmake")
endif()
set(SHEETSIZE_LIBC6_PACKAGE "" CACHE PATH
  "libc6:ARCH unpacked with its control files (dpkg-deb -R), whose symbols give the .deb's Depends")
if(NOT EXISTS "${SHEETSIZE_LIBC6_PACKAGE}/DEBIAN/symbols")
  message(FATAL_ERROR "SHEETSIZE_LIBC6_PACKAGE: no DEBIAN/symbols in \"${SHEETSIZE_LIBC6_PACKAGE}\"")
endif()
# Strip as Debian's own tools do: the compiler's start files leave a
# .comment section that a plain strip keeps.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/sheetsize\"
  COMMAND_ERROR_IS_FATAL ANY)"
  COMPONENT program)

# Debian's documents: a machine-readable copyright file made from LICENSE, and
# the changelog in Debian's form. Left out of plain installations.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license_text "${license}")
string(REGEX REPLACE "\n$" "" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " license_text "${license_text}")
# The license's name, which the copyright file and the .rpm give.
sheetsize_control(license sheetsize X-License)
set(debian_doc ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(copyright.in ${debian_doc}/copyright @ONLY)
execute_process(
  COMMAND sh ${sheetsize_changelog_tool} debian ${sheetsize_changelog} ${SHEETSIZE_MAINTAINER}
  OUTPUT_FILE ${debian_doc}/changelog
  COMMAND_ERROR_IS_FATAL ANY)
add_gzipped(debian_changelog ${debian_doc}/changelog)
install(FILES ${debian_doc}/copyright ${debian_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

# The packages' fields, packaging/control's. cpack makes the .deb's
# Description of the synopsis and the text again, each line after a blank
# and an empty one as " ."; given that form, it strips the last line's blank
# and so indents the others twice.
sheetsize_control(CPACK_PACKAGE_DESCRIPTION_SUMMARY sheetsize Description:synopsis)
sheetsize_control(CPACK_PACKAGE_DESCRIPTION sheetsize Description:text)
sheetsize_control(CPACK_DEBIAN_PACKAGE_SECTION sheetsize Section)
sheetsize_control(CPACK_DEBIAN_PACKAGE_PRIORITY sheetsize Priority)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE "${license}")
sheetsize_control(CPACK_RPM_PACKAGE_GROUP sheetsize X-Rpm-Group)
sheetsize_control(CPACK_RPM_PACKAGE_VENDOR sheetsize X-Rpm-Vendor)
set(CPACK_GENERATOR DEB)
if(SHEETSIZE_RPM_ARCH)
  list(APPEND CPACK_GENERATOR RPM)
endif()
# One package from the components; which ones each generator takes is
# decided in cpack_options.cmake.
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cpack_options.cmake)
set(CPACK_SHEETSIZE_RELEASE_EPOCH ${sheetsize_release_epoch})

sheetsize_deb_name(${PROJECT_VERSION} ${SHEETSIZE_ARCH} CPACK_DEBIAN_FILE_NAME)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SHEETSIZE_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SHEETSIZE_MAINTAINER}")
# dpkg-shlibdeps computes Depends at cpack time (cpack_options.cmake), from
# the libc6 package's symbols rather than from what this machine installed.
set(CPACK_SHEETSIZE_BINARY ${PROJECT_BINARY_DIR}/sheetsize)
set(CPACK_SHEETSIZE_LIBC6 ${SHEETSIZE_LIBC6_PACKAGE})
set(CPACK_SHEETSIZE_SHLIBDEPS ${CMAKE_CURRENT_SOURCE_DIR}/shlibdeps.sh)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# rpm computes the requirements itself; the changelog is made from ours; the
# license and changelog are marked as what they are; system folders stay the
# system's, and so is /usr/lib/.build-id. The build time and host are fixed,
# so that builds compare equal.
execute_process(
  COMMAND sh ${sheetsize_changelog_tool} rpm ${sheetsize_changelog} ${SHEETSIZE_MAINTAINER} ${sheetsize_rpm_release}
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog
  COMMAND_ERROR_IS_FATAL ANY)
if(SHEETSIZE_RPM_ARCH)
  sheetsize_rpm_name(${PROJECT_VERSION} ${SHEETSIZE_RPM_ARCH} CPACK_RPM_FILE_NAME)
endif()
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${SHEETSIZE_RPM_ARCH})
set(CPACK_RPM_PACKAGE_RELEASE ${sheetsize_rpm_release})
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_AUTOREQPROV yes)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%doc /usr/${CMAKE_INSTALL_DOCDIR}/changelog"
  "%license /usr/${CMAKE_INSTALL_DOCDIR}/LICENSE")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
set(CPACK_RPM_SPEC_MORE_DEFINE [[
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
%define _build_id_links none]])
string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%define packager ${SHEETSIZE_MAINTAINER}")
include(CPack)
