# SPDX-License-Identifier: MIT
# The release: the source tarball, then for each architecture a build of its
# own against the oldest C library (cmake/platform.cmake), which makes that
# architecture's .deb and .rpm (packages.cmake), and last the record of the
# build, SHA256SUMS and, with SHEETSIZE_SIGNING_KEY, the signatures.

# The Debian mirror to fetch from; empty: the environment's
# SHEETSIZE_DEBIAN_MIRROR, or else the one that the machine's apt sources name.
set(SHEETSIZE_DEBIAN_MIRROR "" CACHE STRING "Debian mirror of the release's fetches (empty: the environment's, or the apt sources')")
set(SHEETSIZE_OLDEST_MIRROR "" CACHE STRING
  "Mirror of the oldest Debian release, such as Debian's archive of old releases (empty: the environment's, or the first)")
set(mirrors)
foreach(var SHEETSIZE_DEBIAN_MIRROR SHEETSIZE_OLDEST_MIRROR)
  if(${var})
    list(APPEND mirrors ${var}=${${var}})
  endif()
endforeach()
sheetsize_tarball_name(${PROJECT_VERSION} tarball)

set(SHEETSIZE_SIGNING_KEY "" CACHE STRING
  "Key id or fingerprint in the caller's GnuPG home that signs the release's .rpm packages and checksums (empty: unsigned)")

# The commit under sheetsize-VERSION/, stamped with SOURCE_DATE_EPOCH or else
# the release date. An unpacked tarball is a release already: it makes none.
set(released)
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(top AND top STREQUAL PROJECT_SOURCE_DIR)
  add_custom_target(source_tarball ALL
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/source-tarball.sh ${PROJECT_SOURCE_DIR}
            ${PROJECT_BINARY_DIR}/${tarball} ${package_name} ${sheetsize_release_epoch}
    VERBATIM)
  list(APPEND released ${tarball})
else()
  message(STATUS "${PROJECT_SOURCE_DIR} is no git checkout: no source tarball")
endif()

# The oldest C library for each architecture, and the symbols of libc6:ARCH
# from the Debian release that each takes them from.
set(oldest_libc ${PROJECT_BINARY_DIR}/oldest-libc)
set(fetches)
foreach(arch IN LISTS SHEETSIZE_RELEASE_ARCHITECTURES)
  sheetsize_symbols_debian_of(${arch} symbols)
  list(APPEND fetches ${arch}:${symbols})
endforeach()
add_custom_command(OUTPUT ${oldest_libc}/fetched
  COMMAND ${CMAKE_COMMAND} -E env ${mirrors}
          sh ${CMAKE_CURRENT_SOURCE_DIR}/fetch-oldest-libc.sh ${oldest_libc} ${sheetsize_oldest_debian} ${fetches}
  COMMAND ${CMAKE_COMMAND} -E touch ${oldest_libc}/fetched
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fetch-oldest-libc.sh ${CMAKE_CURRENT_SOURCE_DIR}/debian-mirror.sh
  VERBATIM)

set(targets)
set(toolchains)
foreach(arch IN LISTS SHEETSIZE_RELEASE_ARCHITECTURES)
  sheetsize_architecture(${arch})
  list(APPEND toolchains ${arch}:${sheetsize_gnu_type})
  find_program(cross_compiler_${arch} ${sheetsize_gnu_type}-g++)
  if(NOT cross_compiler_${arch})
    message(FATAL_ERROR "${sheetsize_gnu_type}-g++ is missing: install crossbuild-essential-${arch}, or "
      "g++-${sheetsize_gnu_type} where this Debian has none, or leave ${arch} out of "
      "SHEETSIZE_RELEASE_ARCHITECTURES (and so make no release)")
  endif()
  # The build tree lies under the source tree, so that this one map keeps
  # every path out of the binary.
  list(JOIN sheetsize_cflags " " cflags)
  string(APPEND cflags " -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  list(JOIN sheetsize_ldflags " " ldflags)
  set(dir ${PROJECT_BINARY_DIR}/${arch})
  sheetsize_deb_name(${PROJECT_VERSION} ${arch} deb)
  set(made ${dir}/packages/${deb})
  list(APPEND released ${deb})
  if(sheetsize_rpm_arch)
    sheetsize_rpm_name(${PROJECT_VERSION} ${sheetsize_rpm_arch} rpm)
    list(APPEND made ${dir}/packages/${rpm})
    list(APPEND released ${rpm})
  endif()
  # Build type None: the flags are the table's and nothing else. They come
  # through the environment, as a distribution passes them, so that the
  # toolchain file can add the C library's own; --fresh, so that no flag
  # stays from an earlier run.
  add_custom_target(package_${arch} ALL
    COMMAND ${CMAKE_COMMAND} -E env CXXFLAGS=${cflags} LDFLAGS=${ldflags}
            ${CMAKE_COMMAND} --fresh -S ${PROJECT_SOURCE_DIR} -B ${dir} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/cross.cmake -DSHEETSIZE_ARCH=${arch}
            -DSHEETSIZE_SYSROOT=${oldest_libc}/${arch}/sysroot
            -DSHEETSIZE_LIBC6_PACKAGE=${oldest_libc}/${arch}/libc6
            -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DSHEETSIZE_PACKAGE_BUILD=ON
            -DSHEETSIZE_MAINTAINER=${SHEETSIZE_MAINTAINER}
    COMMAND ${CMAKE_COMMAND} --build ${dir}
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${arch}
            ${CMAKE_CPACK_COMMAND} --config ${dir}/CPackConfig.cmake -B ${dir}/packages
    COMMAND ${CMAKE_COMMAND} -E copy ${made} ${PROJECT_BINARY_DIR}
    DEPENDS ${oldest_libc}/fetched
    VERBATIM)
  list(APPEND targets package_${arch})
endforeach()

# Only the whole set is a release, and only a release has its checksums,
# the record of what it was built from, and where a key is given, its
# signatures (finish-release.sh).
set(left_out ${sheetsize_architecture_names})
list(REMOVE_ITEM left_out ${SHEETSIZE_RELEASE_ARCHITECTURES})
if(left_out)
  list(JOIN left_out ", " left_out)
  message(WARNING "Not a release: it leaves out ${left_out}, and so makes no ${sheetsize_checksums_name}")
  if(SHEETSIZE_SIGNING_KEY)
    message(WARNING "SHEETSIZE_SIGNING_KEY is set, but only a release is signed")
  endif()
else()
  if(SHEETSIZE_SIGNING_KEY)
    sheetsize_require(gpg gpg)
    sheetsize_require(rpm rpmsign)
    message(STATUS "Release signed with the key ${SHEETSIZE_SIGNING_KEY}")
  else()
    message(STATUS "Release unsigned: SHEETSIZE_SIGNING_KEY is not set")
  endif()
  sheetsize_record_name(${PROJECT_VERSION} record)
  add_custom_target(checksums ALL
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/build-record.sh ${record} ${PROJECT_VERSION} ${oldest_libc}/debs
            ${toolchains}
    COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${SHEETSIZE_SIGNING_KEY}
            sh ${CMAKE_CURRENT_SOURCE_DIR}/finish-release.sh . ${sheetsize_checksums_name} ${sheetsize_signature_name}
            ${sheetsize_public_key_name} ${released} ${record}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    VERBATIM)
  list(APPEND released ${record})
  add_dependencies(checksums ${targets})
  if(TARGET source_tarball)
    add_dependencies(checksums source_tarball)
  endif()
endif()
# The release's files and the mirror settings, for its checks (tests/package).
set(sheetsize_released ${released} PARENT_SCOPE)
set(sheetsize_mirror_env ${mirrors} PARENT_SCOPE)
