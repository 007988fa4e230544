# SPDX-License-Identifier: MIT
# The release: the source tarball, then for each architecture a build of its
# own against the oldest C library that Debian supports, which makes that
# architecture's .deb and .rpm (packages.cmake), and last SHA256SUMS.

# The commit under sheetsize-VERSION/, stamped with SOURCE_DATE_EPOCH or else
# the release date. An unpacked tarball is a release already: it makes none.
set(released)
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(top AND top STREQUAL PROJECT_SOURCE_DIR)
  add_custom_target(source_tarball ALL
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/source-tarball.sh ${PROJECT_SOURCE_DIR}
            ${PROJECT_BINARY_DIR}/${package_name}.tar.gz ${package_name} ${sheetsize_release_epoch}
    VERBATIM)
  list(APPEND released ${package_name}.tar.gz)
else()
  message(STATUS "${PROJECT_SOURCE_DIR} is no git checkout: no source tarball")
endif()

# Debian 11's C library for each architecture, and Debian 12's symbols of it.
set(oldest_libc ${PROJECT_BINARY_DIR}/oldest-libc)
add_custom_command(OUTPUT ${oldest_libc}/fetched
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/oldest-libc.sh ${oldest_libc} ${SHEETSIZE_RELEASE_ARCHITECTURES}
  COMMAND ${CMAKE_COMMAND} -E touch ${oldest_libc}/fetched
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/oldest-libc.sh
  VERBATIM)

set(targets)
foreach(arch IN LISTS SHEETSIZE_RELEASE_ARCHITECTURES)
  sheetsize_architecture(${arch})
  find_program(cross_compiler_${arch} ${sheetsize_gnu_type}-g++)
  if(NOT cross_compiler_${arch})
    message(FATAL_ERROR "${sheetsize_gnu_type}-g++ is missing: install crossbuild-essential-${arch}, or leave "
      "${arch} out of SHEETSIZE_RELEASE_ARCHITECTURES (and so make no release)")
  endif()
  # The build tree lies under the source tree, so that this one map keeps
  # every path out of the binary.
  list(JOIN sheetsize_cflags " " cflags)
  string(APPEND cflags " -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  list(JOIN sheetsize_ldflags " " ldflags)
  set(dir ${PROJECT_BINARY_DIR}/${arch})
  set(made ${dir}/packages/${PROJECT_NAME}_${PROJECT_VERSION}_${arch}.deb)
  list(APPEND released ${PROJECT_NAME}_${PROJECT_VERSION}_${arch}.deb)
  if(sheetsize_rpm_arch)
    list(APPEND made ${dir}/packages/${package_name}-1.${sheetsize_rpm_arch}.rpm)
    list(APPEND released ${package_name}-1.${sheetsize_rpm_arch}.rpm)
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

# Only the whole set is a release, and only a release has its checksums.
set(left_out ${sheetsize_architecture_names})
list(REMOVE_ITEM left_out ${SHEETSIZE_RELEASE_ARCHITECTURES})
if(left_out)
  list(JOIN left_out ", " left_out)
  message(WARNING "Not a release: it leaves out ${left_out}, and so makes no SHA256SUMS")
else()
  add_custom_target(checksums ALL
    COMMAND sh -c "sha256sum \"$@\" >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS" sh ${released}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    VERBATIM)
  add_dependencies(checksums ${targets})
  if(TARGET source_tarball)
    add_dependencies(checksums source_tarball)
  endif()
endif()
