# SPDX-License-Identifier: MIT
# The release, all of it from the commit at HEAD: the source tarball of that
# commit, then for each architecture a build of its own from that tarball,
# against the oldest C library (packaging/platform), which makes that
# architecture's .deb and .rpm (packages.cmake), and last the record of the
# build, SHA256SUMS and, with SHEETSIZE_SIGNING_KEY, the signatures. Each
# step has its files as outputs and its inputs as dependencies, so that a
# build with nothing changed does nothing; what ninja cannot see (the
# commit, SOURCE_DATE_EPOCH, the mirror settings of the environment) comes
# in through release-inputs.sh, which runs at every build, and with it the
# decision whether this build is the release (release-decision.sh), which
# the last steps and the checks read.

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
set(SHEETSIZE_SIGNING_KEY "" CACHE STRING
  "Keys in the caller's GnuPG home, separated by blanks: the first (a key id or fingerprint) signs the release's .rpm packages, checksums and repositories, each further one (a fingerprint) the repositories too (empty: unsigned)")
set(SHEETSIZE_NEXT_KEYS "" CACHE STRING
  "Fingerprints, separated by blanks, of further public keys in that GnuPG home, shipped to the repositories' users before they sign")
# README.md shows the placeholder, which its checks replace.
set(repository_placeholder https://sheetsize.example.org)
set(SHEETSIZE_REPOSITORY_URL ${repository_placeholder} CACHE STRING
  "Base URL at which the release's repository folder is published")

set(out ${PROJECT_BINARY_DIR})
set(state ${out}/inputs)
# What this build reads from the work tree: a change there holds the release back.
set(own_files CMakeLists.txt CMakePresets.json cmake packaging)
sheetsize_tarball_name(${PROJECT_VERSION} tarball)
# The key lists as lists, however they were separated; the release's key is the first.
function(key_list var out)
  string(REPLACE ";" " " keys "${${var}}")
  separate_arguments(keys UNIX_COMMAND "${keys}")
  set(${out} ${keys} PARENT_SCOPE)
endfunction()
key_list(SHEETSIZE_SIGNING_KEY signers)
key_list(SHEETSIZE_NEXT_KEYS next)
set(release_key)
if(signers)
  list(GET signers 0 release_key)
endif()
list(JOIN signers " " signing_keys)
list(JOIN next " " next_keys)

# In a git checkout, the tarball of the commit, unpacked, is the source of
# every package. An unpacked tarball has no commit, and is its own source.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(from_checkout no)
set(from unpacked)
if(top AND top STREQUAL PROJECT_SOURCE_DIR)
  set(from_checkout yes)
  set(from checkout)
endif()
# The architectures of the table that this build leaves out, or "-".
set(left_out ${sheetsize_architecture_names})
list(REMOVE_ITEM left_out ${sheetsize_release_architectures})
list(JOIN left_out "," left_out_arg)
if(NOT left_out)
  set(left_out_arg -)
endif()
# Whether this build is the release is release-decision.sh's to say, at
# every build; configuring shows what it says of the work tree as it is.
set(decision ${PROJECT_SOURCE_DIR} ${from} ${left_out_arg} ${own_files})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${signing_keys}
  sh ${CMAKE_CURRENT_SOURCE_DIR}/release-decision.sh ${decision}
  OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${said}")
endif()
# A warning a line, each whole: escaped, no semicolon splits one.
string(REPLACE ";" "\\;" said "${said}")
string(REGEX MATCHALL "[^\n]+" said "${said}")
foreach(line IN LISTS said)
  message(WARNING "${line}")
endforeach()
add_custom_target(release_inputs
  COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${signing_keys} SHEETSIZE_NEXT_KEYS=${next_keys}
          sh ${CMAKE_CURRENT_SOURCE_DIR}/release-inputs.sh ${out} ${state} ${sheetsize_release_epoch} ${decision}
  BYPRODUCTS ${state}/commit ${state}/decision ${state}/epoch ${state}/mirrors ${state}/keys
  VERBATIM)
# What the package builds depend on besides the source: the tools that this
# machine has installed, which the record names.
set(installed)
if(EXISTS /var/lib/dpkg/status)
  set(installed /var/lib/dpkg/status)
endif()

set(released)
set(tarball_file)
if(from_checkout)
  set(tree ${out}/source/${package_name})
  add_custom_command(OUTPUT ${out}/${tarball}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/source-tarball.sh ${PROJECT_SOURCE_DIR}
            ${out}/${tarball} ${package_name} ${sheetsize_release_epoch}
    DEPENDS ${state}/commit ${state}/epoch ${CMAKE_CURRENT_SOURCE_DIR}/source-tarball.sh
    VERBATIM)
  add_custom_command(OUTPUT ${out}/source/unpacked
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/source
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/source
    COMMAND ${CMAKE_COMMAND} -E chdir ${out}/source ${CMAKE_COMMAND} -E tar xzf ${out}/${tarball}
    COMMAND ${CMAKE_COMMAND} -E touch ${out}/source/unpacked
    DEPENDS ${out}/${tarball}
    VERBATIM)
  set(source_stamp ${out}/source/unpacked)
  set(tarball_file ${out}/${tarball})
  list(APPEND released ${tarball})
else()
  set(tree ${PROJECT_SOURCE_DIR})
  set(source_stamp ${state}/commit)
endif()
# Each architecture's build tree lies in the source tree, at build/package
# as the package preset's, so that the source tree's map keeps every path of
# the build out of the binaries, whatever this build tree's name, and a
# release made in the unpacked tarball with the preset has the same bytes.
# The C library's headers have a map of their own, the last, which gcc
# tries first.
set(builds ${tree}/build/package)
if(tree STREQUAL PROJECT_SOURCE_DIR)
  set(builds ${out})
endif()

set(oldest_libc ${out}/oldest-libc)
set(fetches)
set(made)
set(toolchains)
set(facts)
foreach(arch IN LISTS sheetsize_release_architectures)
  sheetsize_architecture(${arch})
  list(APPEND fetches ${arch}:${sheetsize_symbols_debian})
  list(APPEND toolchains ${arch}:${sheetsize_gnu_type})
  find_program(cross_compiler_${arch} ${sheetsize_gnu_type}-g++)
  if(NOT cross_compiler_${arch})
    message(FATAL_ERROR "${sheetsize_gnu_type}-g++ is missing: install crossbuild-essential-${arch}, or "
      "g++-${sheetsize_gnu_type} where this Debian has none, or leave ${arch} out of "
      "SHEETSIZE_RELEASE_ARCHITECTURES (and so make no release)")
  endif()
  list(JOIN sheetsize_cflags " " cflags)
  string(APPEND cflags " -ffile-prefix-map=${tree}=. -ffile-prefix-map=${oldest_libc}=/oldest-libc")
  list(JOIN sheetsize_ldflags " " ldflags)
  set(dir ${builds}/${arch})
  sheetsize_deb_name(${PROJECT_VERSION} ${arch} deb)
  set(files ${dir}/packages/${deb})
  list(APPEND released ${deb})
  set(rpm)
  if(sheetsize_rpm_arch)
    sheetsize_rpm_name(${PROJECT_VERSION} ${sheetsize_rpm_arch} rpm)
    list(APPEND files ${dir}/packages/${rpm})
    list(APPEND released ${rpm})
  endif()
  # Build type None: the flags are the table's and nothing else. They come
  # through the environment, as a distribution passes them, so that the
  # toolchain file can add the C library's own. A new source, library or
  # toolchain gets a new build tree, so that nothing stays from an earlier one.
  add_custom_command(OUTPUT ${dir}/CMakeCache.txt
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E env CXXFLAGS=${cflags} LDFLAGS=${ldflags}
            ${CMAKE_COMMAND} -S ${tree} -B ${dir} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${tree}/cmake/cross.cmake -DSHEETSIZE_ARCH=${arch}
            -DSHEETSIZE_SYSROOT=${oldest_libc}/${arch}/sysroot
            -DSHEETSIZE_LIBC6_PACKAGE=${oldest_libc}/${arch}/libc6
            -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DSHEETSIZE_PACKAGE_BUILD=ON
            -DSHEETSIZE_MAINTAINER=${SHEETSIZE_MAINTAINER}
    DEPENDS ${source_stamp} ${oldest_libc}/fetched ${installed}
    VERBATIM)
  # cpack stamps the packages with SOURCE_DATE_EPOCH, or else the release date.
  # Its staging folders take the modes of the umask, and the packages those.
  add_custom_command(OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} --build ${dir}
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${arch}
            sh -c "umask 022 && exec \"$0\" \"$@\"" ${CMAKE_CPACK_COMMAND} --config ${dir}/CPackConfig.cmake -B ${dir}/packages
    DEPENDS ${dir}/CMakeCache.txt ${state}/epoch
    VERBATIM)
  list(APPEND made ${files})
  list(APPEND facts "${arch}_gnu_type=${sheetsize_gnu_type}" "${arch}_rpm_arch=${sheetsize_rpm_arch}"
    "${arch}_ceiling=${sheetsize_glibc_ceiling}" "${arch}_cflags=${cflags}" "${arch}_ldflags=${ldflags}"
    "${arch}_sysroot=${oldest_libc}/${arch}/sysroot" "${arch}_build_dir=${dir}"
    "${arch}_byte_order=${sheetsize_byte_order}"
    "${arch}_deb=${deb}" "${arch}_rpm=${rpm}")
endforeach()

# The oldest C library for each architecture, and the symbols of libc6:ARCH
# from the Debian release that each takes them from.
add_custom_command(OUTPUT ${oldest_libc}/fetched
  COMMAND ${CMAKE_COMMAND} -E env ${mirrors}
          sh ${CMAKE_CURRENT_SOURCE_DIR}/fetch-oldest-libc.sh ${oldest_libc} ${sheetsize_oldest_debian} ${fetches}
  COMMAND ${CMAKE_COMMAND} -E touch ${oldest_libc}/fetched
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fetch-oldest-libc.sh ${CMAKE_CURRENT_SOURCE_DIR}/debian-mirror.sh
          ${state}/mirrors
  VERBATIM)

# The keyring package's documents are sheetsize's, from the first build.
list(GET sheetsize_release_architectures 0 first)
set(keyring_doc ${builds}/${first}/packaging/debian)

# Only the whole table can be the release, and only the release has its
# checksums, the record of what it was built from, and where a key is
# given, its signatures (sum-and-sign.sh) and repository; any other set
# has no steps for them, and leaves none, not even from an earlier build.
set(copies ${released})
list(REMOVE_ITEM copies ${tarball})
list(TRANSFORM copies PREPEND ${out}/)
sheetsize_record_name(${PROJECT_VERSION} record)
set(whole_release no)
set(finished)
set(repository ${out}/repository)
if(left_out)
  add_custom_command(OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${sheetsize_checksums_name} ${sheetsize_signature_name}
            ${sheetsize_public_key_name} ${record}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${repository}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/drop-other-releases.sh . ${released}
    COMMAND ${CMAKE_COMMAND} -E copy ${made} ${out}
    DEPENDS ${made} ${CMAKE_CURRENT_SOURCE_DIR}/drop-other-releases.sh
    WORKING_DIRECTORY ${out}
    VERBATIM)
  set(finished ${copies})
else()
  set(whole_release yes)
  set(sums ${out}/${sheetsize_checksums_name})
  set(repository_files)
  if(signers)
    sheetsize_require(gpg gpg)
    sheetsize_require(rpm rpmsign)
    sheetsize_require(apt-utils apt-ftparchive)
    sheetsize_require(createrepo-c createrepo_c)
    sheetsize_require(xz-utils xz)
    set(shown_next "${next_keys}")
    if(NOT next)
      set(shown_next none)
    endif()
    message(STATUS "Release signed with the key ${release_key}, its repositories by ${signing_keys}, for "
      "${SHEETSIZE_REPOSITORY_URL}; next keys, shipped in it: ${shown_next}")
    if(SHEETSIZE_REPOSITORY_URL STREQUAL "${repository_placeholder}")
      message(WARNING "SHEETSIZE_REPOSITORY_URL is the placeholder ${repository_placeholder}: the repository's "
        ".sources and .repo files point there until it names the URL at which it is published")
    endif()
    if(SHEETSIZE_MAINTAINER STREQUAL "${maintainer_placeholder}")
      message(WARNING "SHEETSIZE_MAINTAINER is the placeholder ${maintainer_placeholder}: the packages and "
        "their changelogs name it until it names who publishes them")
    endif()
    # Every key judged as the build judges it, on the date that it stamps:
    # a key that the release would refuse stops it here, not after the packages.
    set(key_epoch ${sheetsize_release_epoch})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
      set(key_epoch $ENV{SOURCE_DATE_EPOCH})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${signing_keys} SHEETSIZE_NEXT_KEYS=${next_keys}
      sh ${CMAKE_CURRENT_SOURCE_DIR}/check-keys.sh ${key_epoch}
      ERROR_VARIABLE said ERROR_STRIP_TRAILING_WHITESPACE OUTPUT_QUIET RESULT_VARIABLE refused)
    if(refused)
      message(FATAL_ERROR "${said}")
    elseif(said)
      message(WARNING "${said}")
    endif()
    list(APPEND sums ${out}/${sheetsize_signature_name} ${out}/${sheetsize_public_key_name})
    set(repository_files ${repository}/sheetsize.sources ${repository}/deb/dists/stable/InRelease
      ${repository}/rpm/repodata/repomd.xml.asc)
  else()
    message(STATUS "Release unsigned: SHEETSIZE_SIGNING_KEY is not set, and so it makes no repository")
  endif()
  add_custom_command(OUTPUT ${out}/${record}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/build-record.sh ${record} ${PROJECT_VERSION} ${state}/commit
            ${state}/epoch ${SHEETSIZE_MAINTAINER} ${oldest_libc}/debs ${toolchains}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/build-record.sh ${state}/commit ${state}/epoch ${oldest_libc}/fetched ${installed}
    WORKING_DIRECTORY ${out}
    VERBATIM)
  # The packages are copied and signed in one step, which owns them here,
  # and drops the repository made of earlier copies, if any.
  add_custom_command(OUTPUT ${copies} ${sums}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${repository}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/drop-other-releases.sh . ${released} ${record}
    COMMAND ${CMAKE_COMMAND} -E copy ${made} ${out}
    COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${release_key}
            sh ${CMAKE_CURRENT_SOURCE_DIR}/sum-and-sign.sh --decision ${state}/decision . ${sheetsize_release_epoch}
            ${sheetsize_checksums_name} ${sheetsize_signature_name} ${sheetsize_public_key_name} ${released} ${record}
    DEPENDS ${made} ${tarball_file} ${out}/${record} ${CMAKE_CURRENT_SOURCE_DIR}/sum-and-sign.sh
            ${CMAKE_CURRENT_SOURCE_DIR}/check-key.sh ${CMAKE_CURRENT_SOURCE_DIR}/drop-other-releases.sh
            ${state}/decision ${state}/keys
    WORKING_DIRECTORY ${out}
    VERBATIM)
  list(APPEND released ${record})
  set(finished ${copies} ${sums})
  if(signers)
    set(packages ${released})
    list(FILTER packages INCLUDE REGEX "\\.(deb|rpm)$")
    add_custom_command(OUTPUT ${repository_files}
      COMMAND ${CMAKE_COMMAND} -E env SHEETSIZE_SIGNING_KEY=${signing_keys}
              SHEETSIZE_NEXT_KEYS=${next_keys}
              sh ${CMAKE_CURRENT_SOURCE_DIR}/make-repository.sh --decision ${state}/decision ${repository}
              ${PROJECT_VERSION} ${sheetsize_release_epoch} ${SHEETSIZE_REPOSITORY_URL} ${SHEETSIZE_MAINTAINER}
              ${keyring_doc} ${packages}
      DEPENDS ${copies} ${sums} ${CMAKE_CURRENT_SOURCE_DIR}/make-repository.sh
              ${CMAKE_CURRENT_SOURCE_DIR}/check-key.sh ${state}/decision ${state}/keys
              ${CMAKE_CURRENT_SOURCE_DIR}/control ${CMAKE_CURRENT_SOURCE_DIR}/control.sh
      WORKING_DIRECTORY ${out}
      VERBATIM)
    list(APPEND finished ${repository_files})
  endif()
endif()
# Files stamped after the clock would be made again at every build, and apt
# refuses a Release dated after its clock: no release before its time.
# The clock itself: string(TIMESTAMP) gives SOURCE_DATE_EPOCH where it is set.
execute_process(COMMAND date +%s OUTPUT_VARIABLE now OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "date +%s fails: no clock to judge the release time by")
endif()
if(sheetsize_release_epoch GREATER now)
  execute_process(COMMAND date -u -d @${sheetsize_release_epoch} "+%Y-%m-%d %H:%M UTC"
    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE)
  message(FATAL_ERROR "The release time ${when}, of packaging/changelog's newest entry, lies in the future: "
    "configure and build the release at ${when} or later")
endif()
add_custom_target(release ALL DEPENDS ${finished} ${tarball_file})
add_dependencies(release release_inputs)

# The release's facts, for its checks (tests/package), which source them.
# What the packages hold is compared with the release's own source and page.
set(files ${released})
list(JOIN files " " files)
list(JOIN sheetsize_release_architectures " " architectures)
list(JOIN sheetsize_install_debians " " install_debians)
set(all_facts
  "version=${PROJECT_VERSION}" "release_epoch=${sheetsize_release_epoch}" "source_dir=${PROJECT_SOURCE_DIR}"
  "out=${out}" "inputs=${state}" "tree=${tree}" "architectures=${architectures}"
  "oldest_debian=${sheetsize_oldest_debian}" "oldest_glibc=${sheetsize_oldest_glibc}"
  "install_debians=${install_debians}" "maintainer=${SHEETSIZE_MAINTAINER}" "rpm_release=${sheetsize_rpm_release}"
  "debian_mirror=${SHEETSIZE_DEBIAN_MIRROR}" "oldest_mirror=${SHEETSIZE_OLDEST_MIRROR}"
  "signing_key=${release_key}" "signing_keys=${signing_keys}" "prefix=${package_name}" "tarball=${tarball}" "record=${record}"
  "checksums=${sheetsize_checksums_name}" "signature=${sheetsize_signature_name}"
  "public_key=${sheetsize_public_key_name}" "files=${files}" "repository=${repository}"
  "repository_url=${SHEETSIZE_REPOSITORY_URL}" "repository_placeholder=${repository_placeholder}"
  "next_keys=${next_keys}" "keyring_doc=${keyring_doc}" "man_page=${builds}/${first}/sheetsize.1"
  "license=${tree}/LICENSE" "changelog=${tree}/packaging/changelog" ${facts})
set(text "# The release's facts, written by configuring (packaging/release.cmake); sourced by its checks.\n")
foreach(fact IN LISTS all_facts)
  string(REGEX MATCH "^[a-z0-9_]+" name "${fact}")
  string(LENGTH "${name}=" skip)
  string(SUBSTRING "${fact}" ${skip} -1 value)
  string(REPLACE "'" "'\\''" value "${value}")
  string(APPEND text "${name}='${value}'\n")
endforeach()
file(WRITE ${out}/release-facts.sh "${text}")
set(sheetsize_release_facts ${out}/release-facts.sh PARENT_SCOPE)
set(sheetsize_mirror_env ${mirrors} PARENT_SCOPE)
# Which checks may have nothing to check (tests/package).
set(sheetsize_whole_release ${whole_release} PARENT_SCOPE)
set(sheetsize_release_from_checkout ${from_checkout} PARENT_SCOPE)
