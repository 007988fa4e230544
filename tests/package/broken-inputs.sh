#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2317 # the spoiling functions are called by name, from the table
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Each release check, handed a release with one known fault, must fail and
# say what: a check that passes whatever it is given passes a broken
# release too. Each row below names the check, its subject (@ is the row's
# folder), what is spoiled and the message expected, or its parts between
# |, each expected, where one run reports several faults. A row's release is a
# folder of links to the real files, copies of those it spoils, and facts
# whose out is that folder. install.sh, dnf.sh, oldest-glibc.sh and
# distribution.sh judge the packages only in a Debian root, an installroot
# or a whole build, too dear here: each is handed a missing file instead.
# Only a whole release from a git checkout has every file that the rows
# spoil; any other build is skipped (status 77), but one held back, which
# fails. With CHECK, the rows of that check's script alone.
# Usage: broken-inputs.sh FACTS [CHECK]
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
facts=$1 only=${2-} here=$(cd "$(dirname "$0")" && pwd)
load_facts "$facts"
load_decision
if [ "$decided" != release ] || ! is_checkout "$source_dir"; then
  echo "not a whole release from a git checkout: no checksums, record or tarball to spoil"
  exit 77
fi
# lintian runs as nobody, in a scratch under this one.
chmod 755 "$work"
# The rows' throwaway keys, each made once (common.sh's new_key).
export SHEETSIZE_KEYS=$work/keys
mkdir -m 700 "$SHEETSIZE_KEYS"

# The rows spoiled, each picked by a property, so that any row of the table
# can go: the first; the last, whose .deb is not the one README's command
# takes; the highest ceiling; the first two with an rpm, and the first
# without; the first whose
# flags mark control flow with -fcf-protection, and the first that asks for
# 64-bit time. A spoil whose row the table lacks is left out, and said so.
first=${architectures%% *} last=${architectures##* } highest=$first rpms=() no_rpm='' marked='' time64='' time64s=''
for a in $architectures; do
  at_most "$(fact "$a" ceiling)" "$(fact "$highest" ceiling)" || highest=$a
  [ -z "$(fact "$a" rpm)" ] || rpms+=("$a")
  [ -n "$(fact "$a" rpm)" ] || no_rpm=${no_rpm:-$a}
  case " $(fact "$a" cflags) " in *" -fcf-protection "*) marked=${marked:-$a} ;; esac
  case " $(fact "$a" cflags) " in *" -D_TIME_BITS=64 "*) time64=${time64:-$a} time64s+=" $a" ;; esac
done
[ ${#rpms[@]} -ge 2 ] || die "the table has fewer than two rows with an rpm name, which the rpm rows need"
rpm_arch=${rpms[0]} other_rpm=$(fact "${rpms[1]}" rpm_arch)

# The row's own copy of FILE, in place of its link.
own() { rm "$1" && cp "$out/$1" "$1"; }
# DEB unpacked, COMMAND run in its tree, and packed again; under umask 022,
# since dpkg-deb refuses a control folder that others cannot read.
repack() { # DEB COMMAND...
  own "$1"
  (umask 022 && dpkg-deb -R "$1" tree && cd tree && "${@:2}")
  dpkg-deb --root-owner-group -b tree "$1" >/dev/null
  rm -r tree
}
# DEB made again after COMMAND, run in a tree of its control files (in
# DEBIAN) and its files, as cpack makes it: each member in its order,
# root's, stamped with the release time, gzip; and the checksums of it
# again, as a build of it would give. The fault is then the one thing that
# the description shows.
repack_as_cpack() { # DEB COMMAND...
  local member
  own "$1" && own "$checksums"
  mkdir -p members tree/DEBIAN
  (cd members && ar x "../$1")
  tar -xzf members/control.tar.gz -C tree/DEBIAN
  tar -xzf members/data.tar.gz -C tree
  (cd tree && "${@:2}")
  for member in control:tree/DEBIAN data:tree; do
    tar -tzf "members/${member%%:*}.tar.gz" >members/list
    tar -czf "members/${member%%:*}.tar.gz" -C "${member#*:}" --owner=root:0 --group=root:0 --mtime="@$release_epoch" \
      --no-recursion -T members/list
  done
  rm "$1"
  (cd members && ar rcD "../$1" debian-binary control.tar.gz data.tar.gz)
  sed -i "s/^[0-9a-f]*  $1\$/$(sha256sum "$1")/" "$checksums"
  rm -r members tree
}
# Below what any binary needs: each asks for GLIBC_2.3.4 at least, fortified.
low_depends() { repack "$(fact "$highest" deb)" sed -i 's/^Depends: .*/Depends: libc6 (>= 2.0)/' DEBIAN/control; }
# A program that needs libm too, in the first .deb.
binary_needing_libm() {
  # shellcheck disable=SC2016 # the gnu type, as the repacking shell's argument
  repack "$(fact "$first" deb)" sh -c 'printf "int main(void) { return 0; }\n" |
    "$1-gcc" -x c - -Wl,--no-as-needed -lm -o usr/bin/sheetsize' sh "$(fact "$first" gnu_type)"
}
# The first .deb's Depends without a version, and above every ceiling.
unversioned_depends() { repack "$(fact "$first" deb)" sed -i 's/^Depends: .*/Depends: libc6/' DEBIAN/control; }
high_depends() { repack "$(fact "$first" deb)" sed -i 's/^Depends: .*/Depends: libc6 (>= 9.0)/' DEBIAN/control; }
# A program in the first .deb that needs libc.so.6 but no symbol of it, so no GLIBC version.
unversioned_binary() {
  # shellcheck disable=SC2016 # the gnu type, as the repacking shell's argument
  repack "$(fact "$first" deb)" sh -c 'printf "void _start(void) { __builtin_trap(); }\n" |
    "$1-gcc" -x c - -nostartfiles -Wl,--no-as-needed -lc -o usr/bin/sheetsize' sh "$(fact "$first" gnu_type)"
}
# The first .deb's copyright with another header, a line of blanks and a word of the license changed.
other_copyright() {
  repack "$(fact "$first" deb)" sed -i -e 's/^Upstream-Name: .*/Upstream-Name: other/' -e '0,/^ \.$/s//   /' \
    -e 's/^ Permission is/ Leave is/' usr/share/doc/sheetsize/copyright
}
# The first .deb's changelog with another newest version, date and maintainer.
other_changelog() {
  repack "$(fact "$first" deb)" sh -c 'gzip -dc usr/share/doc/sheetsize/changelog.gz |
    sed -e "1s/(.*)/(0.0.1)/" -e "0,/^ -- .*/s// -- Someone Else <else@example.invalid>  Thu, 01 Jan 2015 00:00:00 +0000/" |
    gzip -9n >changelog.gz && mv changelog.gz usr/share/doc/sheetsize/changelog.gz'
}
# The binary of the first row with an rpm, in its .deb alone, one byte longer.
deb_binary_changed() { repack "$(fact "$rpm_arch" deb)" sh -c 'printf x >>usr/bin/sheetsize'; }
# A binary hardened but for immediate binding, in the .deb of the first row without an rpm.
lazy_binary() {
  printf '#include <cstdio>\nint main(int argc, char **argv) { std::printf("%%s %%d\\n", argv[0], argc); }\n' >lazy.cpp
  # shellcheck disable=SC2016 # the gnu type, as the repacking shell's argument
  repack "$(fact "$no_rpm" deb)" sh -c '"$1-g++" -O2 -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro,-z,lazy -o usr/bin/sheetsize ../lazy.cpp' \
    sh "$(fact "$no_rpm" gnu_type)"
}
no_copyright() { repack "$(fact "$first" deb)" rm usr/share/doc/sheetsize/copyright; }
# Its copyright with CR line ends, which only lintian's pedantic tags name; its md5sums kept right.
copyright_with_crs() {
  # shellcheck disable=SC2016 # the repacking shell's script
  repack "$(fact "$first" deb)" sh -c 'f=usr/share/doc/sheetsize/copyright && sed -i "s/\$/\r/" $f &&
    sed -i "s|^[0-9a-f]*  $f\$|$(md5sum $f)|" DEBIAN/md5sums'
}
# The first .deb's synopsis without its capital, as project()'s
# DESCRIPTION once gave it.
lower_case_synopsis() { repack "$(fact "$first" deb)" sed -i 's/^\(Description: \)\(.\)/\1\l\2/' DEBIAN/control; }
# A package of rpm's own making, the binary of the first row with an rpm in
# it (or sheetsize.bin, where the row made one), for the rpm architecture TARGET, of VERSION and DESCRIPTION, with the
# rpm build file's header lines LINE... and rpmbuild's --define DEFINITION
# too; and the files of more_files, where the row put them in its root.
more_files=()
rpm_made() { # TARGET VERSION DESCRIPTION DEFINITION [LINE...]
  local name summary license_name
  name=$(fact "$rpm_arch" rpm)
  summary=$(control_field sheetsize Description:synopsis) || return
  license_name=$(control_field sheetsize X-License) || return
  mkdir -p rpmbuild/root/usr/bin
  if [ -f sheetsize.bin ]; then
    cp sheetsize.bin rpmbuild/root/usr/bin/sheetsize
  else
    dpkg-deb --fsys-tarfile "$(fact "$rpm_arch" deb)" >rpmbuild/fsys.tar
    tar -xOf rpmbuild/fsys.tar ./usr/bin/sheetsize >rpmbuild/root/usr/bin/sheetsize
  fi
  chmod 755 rpmbuild/root/usr/bin/sheetsize
  printf '%s\n' "Name: sheetsize" "Version: $2" "Release: $rpm_release" "Summary: $summary" "License: $license_name" \
    "${@:5}" "%description" "$3" "%files" /usr/bin/sheetsize "${more_files[@]}" >rpmbuild/sheetsize.rpmbuild
  rpmbuild -bb --quiet --target "$1" --buildroot "$PWD/rpmbuild/root" --define "_topdir $PWD/rpmbuild" \
    --define '__os_install_post %{nil}' --define 'debug_package %{nil}' --define "$4" rpmbuild/sheetsize.rpmbuild \
    >rpmbuild/log 2>&1 || die "rpmbuild cannot make the $1 package: $(cat rpmbuild/log)"
  rm "$name"
  mv rpmbuild/RPMS/"$1"/*.rpm "$name"
}
# The package for the rpm architecture of the second row with an rpm.
rpm_of_another_arch() {
  local description
  description=$(control_field sheetsize Description:text) || return
  rpm_made "$other_rpm" "$version" "$description" '_sheetsize_none 1'
}
# For its own architecture, of another version, a line of 90 characters,
# zstd, and requirements of its own making: bash, and a C library to come.
odd_rpm() {
  rpm_made "$(fact "$rpm_arch" rpm_arch)" 0.0.1 "$(printf '%090d' 0)" '_binary_payload w19.zstdio' 'AutoReq: no' \
    'Requires: bash' 'Requires: libc.so.6(GLIBC_9.0)(64bit)'
}
# No requirement of the C library at all, and a binary that fails, printing nothing.
unrequiring_failing_rpm() {
  local description
  description=$(control_field sheetsize Description:text) || return
  printf 'int main() { return 3; }\n' | "$(fact "$rpm_arch" gnu_type)-g++" -x c++ -O2 -o sheetsize.bin -
  rpm_made "$(fact "$rpm_arch" rpm_arch)" "$version" "$description" '_sheetsize_none 1' 'AutoReq: no'
}
# Requiring of the C library less than the binary needs.
low_rpm() {
  local description
  description=$(control_field sheetsize Description:text) || return
  rpm_made "$(fact "$rpm_arch" rpm_arch)" "$version" "$description" '_sheetsize_none 1' 'AutoReq: no' \
    'Requires: libc.so.6(GLIBC_2.0)(64bit)'
}
# Its licence, but not the folder that holds it, which an erase then leaves.
rpm_of_an_unowned_folder() {
  local description
  description=$(control_field sheetsize Description:text) || return
  mkdir -p rpmbuild/root/usr/share/doc/sheetsize
  cp "$source_dir/LICENSE" rpmbuild/root/usr/share/doc/sheetsize/LICENSE
  more_files=(/usr/share/doc/sheetsize/LICENSE)
  rpm_made "$(fact "$rpm_arch" rpm_arch)" "$version" "$description" '_sheetsize_none 1'
}
# A program that needs libc.so.6 but no symbol of it, as unversioned_binary's.
unversioned_rpm() {
  local description
  description=$(control_field sheetsize Description:text) || return
  printf 'void _start(void) { __builtin_trap(); }\n' |
    "$(fact "$rpm_arch" gnu_type)-gcc" -x c - -nostartfiles -Wl,--no-as-needed -lc -o sheetsize.bin
  rpm_made "$(fact "$rpm_arch" rpm_arch)" "$version" "$description" '_sheetsize_none 1'
}
# A script run before the install, and one before the erase, each failing.
rpm_with_script() { # SECTION
  local description
  description=$(control_field sheetsize Description:text) || return
  rpm_made "$(fact "$rpm_arch" rpm_arch)" "$version" "$description" '_sheetsize_none 1' "$1" 'exit 1'
}
rpm_failing_before_install() { rpm_with_script %pre; }
rpm_failing_before_erase() { rpm_with_script %preun; }
# For an architecture of no machine, which rpmbuild refuses a binary for unless told.
noarch_rpm() {
  local description
  description=$(control_field sheetsize Description:text) || return
  rpm_made noarch "$version" "$description" '_binaries_in_noarch_packages_terminate_build 0'
}
# The last row's build tree as if each compile had had -O3 more, which
# the facts' build_dir of that row then names.
build_with_a_flag_more() { last_build_changed sed -i 's/^  FLAGS = /&-O3 /' build.ninja; }
# The last row's build tree, changed by COMMAND run in it, which the facts'
# build_dir of that row then names.
last_build_changed() { # COMMAND...
  local dir
  dir=$(fact "$last" build_dir)
  mkdir -p build/CMakeFiles
  cp "$dir/build.ninja" build/ && cp "$dir/CMakeFiles/rules.ninja" build/CMakeFiles/
  (cd build && "$@")
  echo "${last}_build_dir='$PWD/build'" >>facts.sh
}
# Its first two flags swapped; a launcher before each compiler, so that no
# command is the cross compiler's; no build.ninja, and one that ninja cannot read.
build_with_flags_swapped() { last_build_changed sed -i -E 's/^  FLAGS = ([^ ]+) ([^ ]+) /  FLAGS = \2 \1 /' build.ninja; }
build_through_a_launcher() { last_build_changed sed -i -E 's#(= |&& )([^ ]*-g\+\+ )#\1ccache \2#g' CMakeFiles/rules.ninja; }
build_without_ninja_file() { last_build_changed rm build.ninja; }
build_of_no_ninja_file() { last_build_changed sh -c 'echo "not a ninja file" >build.ninja'; }
# The last row's flags in the facts with one more after the prefix maps,
# and with another optimisation than the first row's.
flag_after_the_maps() { sed -i "s/^\(${last}_cflags='.*\)'\$/\1 -O3'/" facts.sh; }
flags_other_than_the_first() { sed -i "s/^\(${last}_cflags='\)-g -O2 /\1-g -O3 /" facts.sh; }
# A binary of SOURCE for ARCH, hardened as the release's but for FLAG...,
# in ARCH's .deb, whose .rpm the facts then leave out.
unmarked_binary_of() { # ARCH SOURCE FLAG...
  local summary
  summary=$(control_field sheetsize Description:synopsis) || return
  mkdir -p tree/usr/bin && mkdir -m 755 tree/DEBIAN
  printf '%s\n' "$2" | "$(fact "$1" gnu_type)-g++" -x c++ -O2 -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro,-z,now "${@:3}" \
    -o tree/usr/bin/sheetsize -
  rm "$(fact "$1" deb)"
  printf '%s\n' "Package: sheetsize" "Version: $version" "Architecture: $1" "Maintainer: $maintainer" \
    "Description: $summary" >tree/DEBIAN/control
  dpkg-deb --root-owner-group -b tree "$(fact "$1" deb)" >/dev/null
  sed -i "s/^${1}_rpm=.*/${1}_rpm=''/" facts.sh
}
printing='#include <cstdio>
int main(int argc, char **argv) { std::printf("%s %d\n", argv[0], argc); }'
unmarked_binary() { unmarked_binary_of "$marked" "$printing" -fcf-protection=none; }
# An arm64 binary without branch protection; and an amd64 one of a start of
# its own, which calls its code before it loads any address.
unprotected_arm64_binary() { unmarked_binary_of arm64 "$printing" -mbranch-protection=none; }
binary_of_its_own_start() {
  unmarked_binary_of amd64 '#include <cstdio>
#include <cstdlib>
__attribute__((noinline)) static void run() { const char *f = std::getenv("FORMAT"); std::printf(f ? f : "%s\n", "on"); std::exit(0); }
extern "C" void _start() { run(); }' -nostartfiles -fno-optimize-sibling-calls
}
# A binary hardened as the release's but calling time(), in the .deb of the
# first row that asks for 64-bit time: with -D_TIME_BITS=64 it calls
# __time64, which the oldest C library lacks.
binary_calling_time() {
  local summary
  summary=$(control_field sheetsize Description:synopsis) || return
  mkdir -p tree/usr/bin && mkdir -m 755 tree/DEBIAN
  printf '#include <cstdio>\n#include <ctime>\nint main() { std::printf("%%lld\\n", static_cast<long long>(std::time(nullptr))); }\n' |
    "$(fact "$time64" gnu_type)-g++" -x c++ -O2 -D_FORTIFY_SOURCE=2 -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64 -fPIE -pie \
      -Wl,-z,relro,-z,now -o tree/usr/bin/sheetsize -
  rm "$(fact "$time64" deb)"
  printf '%s\n' "Package: sheetsize" "Version: $version" "Architecture: $time64" "Maintainer: $maintainer" \
    "Description: $summary" >tree/DEBIAN/control
  dpkg-deb --root-owner-group -b tree "$(fact "$time64" deb)" >/dev/null
}
# The table's ARCH row without time64, and the facts' flags and its build
# tree so; a spoil ARCH_without_time64 for each architecture that asks for it.
without_time64() { # ARCH
  local dir
  dir=$(fact "$1" build_dir)
  spoiled_step architectures "s/^\\($1 .*\\) time64\$/\\1/"
  mkdir -p build/CMakeFiles
  cp "$dir/build.ninja" build/ && cp "$dir/CMakeFiles/rules.ninja" build/CMakeFiles/
  sed -i 's/ -D_LARGEFILE_SOURCE -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64//' build/build.ninja
  sed -i "s/^\\($1_cflags=.*\\) -D_LARGEFILE_SOURCE -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64/\\1/" facts.sh
  echo "$1_build_dir='$PWD/build'" >>facts.sh
}
for a in $time64s; do eval "${a}_without_time64() { without_time64 $a; }"; done
# The same call, built without 64-bit time, where the facts say that the
# oldest C library has it.
binary_calling_time32() {
  unmarked_binary_of "$time64" '#include <cstdio>
#include <ctime>
int main() { std::printf("%lld\n", static_cast<long long>(std::time(nullptr))); }'
  sed -i "s/^oldest_glibc=.*/oldest_glibc='2.36'/" facts.sh
}
# The first .deb with twice its Installed-Size, one whose shipped
# changelog says urgency=high, and one whose Depends asks for the ceiling
# rather than what the binary needs: what only the description reads.
doubled_installed_size() {
  repack_as_cpack "$(fact "$first" deb)" sed -i "s/^Installed-Size: .*/Installed-Size: $(($(dpkg-deb -f "$out/$(fact "$first" deb)" Installed-Size) * 2))/" DEBIAN/control
}
raised_depends() {
  [ "$(dpkg-deb -f "$out/$(fact "$first" deb)" Depends)" != "libc6 (>= $(fact "$first" ceiling))" ] ||
    die "$first's binary needs its ceiling: no Depends to raise"
  repack_as_cpack "$(fact "$first" deb)" sed -i "s/^Depends: .*/Depends: libc6 (>= $(fact "$first" ceiling))/" DEBIAN/control
}
urgent_changelog() {
  # shellcheck disable=SC2016 # the repacking shell's own
  repack_as_cpack "$(fact "$first" deb)" sh -c 'f=usr/share/doc/sheetsize/changelog.gz && gzip -dc "$f" | sed "1s/urgency=medium/urgency=high/" |
    gzip -9n >"$f.new" && touch -r "$f" "$f.new" && mv "$f.new" "$f" && sed -i "s|^[0-9a-f]*  $f\$|$(md5sum "$f")|" DEBIAN/md5sums'
}
# A package without its page, an override in it hiding what lintian says of that.
overridden_tag() {
  repack "$(fact "$first" deb)" sh -c 'rm -r usr/share/man && sed -i "/man1/d" DEBIAN/md5sums &&
    mkdir -p usr/share/lintian/overrides && echo "sheetsize: no-manual-page" >usr/share/lintian/overrides/sheetsize &&
    md5sum usr/share/lintian/overrides/sheetsize >>DEBIAN/md5sums'
}
# The project's rpmlint filters in a copy of the source, with one that hides nothing.
needless_filter() {
  mkdir -p src/packaging
  cp "$source_dir/packaging/rpmlint.toml" src/packaging/
  sed -i 's/^Filters = \[$/&\n    "no-documentation",/' src/packaging/rpmlint.toml
  sed -i "s|^source_dir=.*|source_dir='$PWD/src'|" facts.sh
}
# The same filter, marked as needed before a version of rpmlint still to come.
needless_filter_needed_later() {
  needless_filter
  sed -i 's/^Filters = \[$/&\n    # (needed before 99.0)/' src/packaging/rpmlint.toml
}
sums_out_of_form() { own "$checksums" && echo "not a line of sha256sum" >>"$checksums"; }
# The record with another commit, maintainer and release time, no cmake and no host architecture.
record_out_of_form() {
  own "$record" && sed -i -e 's/^Commit: .*/Commit: 0000/' -e 's/^Maintainer: .*/Maintainer: nobody/' \
    -e 's/^Release-Time: .*/Release-Time: 0/' -e '/^ cmake (/d' -e 's/^\(Build-Host: .*\) [a-z0-9]*$/\1 -/' \
    -e '/^ dpkg (/d' -e 's/^ gzip (= .*)$/ gzip/' "$record"
}
sums_without_record() { own "$checksums" && sed -i "/  $record\$/d" "$checksums"; }
# A package damaged after its checksum was written.
damaged_package() { own "$(fact "$last" deb)" && printf x >>"$(fact "$last" deb)"; }
# An earlier release's package left beside this one's.
stray_package() { ln -s "$out/$(fact "$rpm_arch" rpm)" "sheetsize-0.9.0-1.$(fact "$rpm_arch" rpm_arch).rpm"; }
# The release's inputs, their decision DECISION, and the row's facts pointed at them.
decided() { # DECISION
  cp -r "$inputs" inputs
  echo "$1" >inputs/decision
  sed -i "s|^inputs=.*|inputs='$PWD/inputs'|" facts.sh
}
# The whole release's checksums, record and all, decided a partial set.
partial_set_with_sums() { decided "partial not a release: it leaves out every architecture but one"; }
# The whole release, decided held back.
held_release() { decided "held not a release: the files that make it differ from HEAD: packaging/release.cmake"; }
record_without_binutils() { own "$record" && sed -i "/^Toolchain-$last:/,/^[^ ]/{/^ binutils/d}" "$record"; }
# A copy of the source whose release step STEP (in packaging/) is spoiled by
# the sed SCRIPT, and the row's facts pointed at it; SCRIPT must change it.
spoiled_step() { # STEP SCRIPT
  mkdir -p src
  # README.md too, whose commands the checks run on a signed release's own files.
  cp -r "$source_dir/packaging" "$source_dir/README.md" src/
  sed -i "$2" "src/packaging/$1"
  ! cmp -s "$source_dir/packaging/$1" "src/packaging/$1" || die "$1: the line that this spoils is not where it expects"
  sed -i "s|^source_dir=.*|source_dir='$PWD/src'|" facts.sh
}
# A copy of the source whose README.md is spoiled by the sed SCRIPT, and the row's facts pointed at it.
spoiled_readme() { # SCRIPT
  mkdir -p src
  cp -r "$source_dir/packaging" "$source_dir/README.md" src/
  sed -i "$1" src/README.md
  ! cmp -s "$source_dir/README.md" src/README.md || die "README.md: the line that this spoils is not where it expects"
  sed -i "s|^source_dir=.*|source_dir='$PWD/src'|" facts.sh
}
# README's checksum command, which picks its line by the sum's field, not the name's.
# shellcheck disable=SC2016 # README's text, not the shell's
readme_sum_of_no_line() { spoiled_readme "s/^awk -v f=FILE '\$2 == f' /awk -v f=FILE '\$1 == f' /"; }
# The manual's upload, with its first line of the publisher's modes.
# shellcheck disable=SC2016 # the manual's text, not the shell's
manual_upload_without_modes() { spoiled_step RELEASING.md 's/^  rsync -r $options --relative deb\/pool /  rsync -r --relative deb\/pool /'; }
# The manual's upload of a pool that is not there, one that deletes, a
# clean-up that is gone, one that deletes nothing and one that keeps the
# earlier indexes by hash.
# shellcheck disable=SC2016 # the manual's text, not the shell's
manual_upload_failing() { spoiled_step RELEASING.md 's/ --relative deb\/pool rpm\/\*\.rpm / --relative deb\/pools rpm\/*.rpm /'; }
# shellcheck disable=SC2016 # the manual's text, not the shell's
manual_upload_deleting() { spoiled_step RELEASING.md 's/^  rsync -r $options --relative deb\/pool /  rsync -r $options --delete --relative deb\/pool /'; }
manual_without_clean_up() { spoiled_step RELEASING.md '/ --delete --ignore-existing \. /d'; }
manual_clean_up_keeping() { spoiled_step RELEASING.md 's/ --delete --ignore-existing \. / --ignore-existing . /'; }
manual_clean_up_keeping_by_hash() { spoiled_step RELEASING.md 's/ --delete --ignore-existing \. / --delete --ignore-existing --exclude by-hash . /'; }
# The signing step, with its signature unarmored.
unarmored_signature() { spoiled_step sum-and-sign.sh 's/ --armor --detach-sign/ --detach-sign/'; }
# The signing step, which leaves the .rpm unsigned.
unsigned_rpm() { spoiled_step sum-and-sign.sh 's/^      \*\.rpm)$/      *.rpm-never)/'; }
# The signing step, which also changes the .deb packages, as a step that
# stamps them would.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
deb_changed_by_signing() {
  spoiled_step sum-and-sign.sh 's/^sha256sum -- "\$@" >"\$sums.new"$/for f; do case $f in *.deb) printf x >>"$f" ;; esac; done\n&/'
}
# The signing step, which sums the .rpm packages before it signs them.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
sums_before_signing() {
  spoiled_step sum-and-sign.sh '0,/^if \[ -n "\$key" \]; then$/s//sha256sum -- "$@" >"$sums.early"\n&/; 0,/^sha256sum -- "\$@" >"\$sums.new"$/s//mv "$sums.early" "$sums.new"/'
  grep -q '^mv "$sums.early" "$sums.new"$' src/packaging/sum-and-sign.sh || die "sum-and-sign.sh: its checksums are not where this expects them"
}
# The signing step, failing at its end, as the repository step's copies are signed.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
failing_signing() { spoiled_step sum-and-sign.sh 's/^  mv "\$public_key.new" "\$public_key"$/  exit 1/'; }
# The facts of a release without an .rpm, as a table of no rpm architecture gives.
release_without_rpms() { sed -i -e "s/^\([a-z0-9]*\)_rpm=.*/\1_rpm=''/" -e "s/ sheetsize-[^ ']*\.rpm//g" facts.sh; }
# The facts naming an .rpm that no architecture makes, as a table edited by hand might.
rpm_of_no_architecture() { sed -i "s/^files='\(.*\)'\$/files='\1 sheetsize-0.9.0-1.noarch.rpm'/" facts.sh; }
# The repository step, with no by-hash indexes.
repository_without_by_hash() { spoiled_step make-repository.sh 's/ -o APT::FTPArchive::Release::Acquire-By-Hash=yes//'; }
# The repository step, whose Packages.xz is of an empty index: Release sums
# it as it stands, so only the comparison shows it.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
packages_xz_of_nothing() {
  spoiled_step make-repository.sh 's/^  xz -T1 -k "\$dir\/Packages"$/  xz -T1 <\/dev\/null >"$dir\/Packages.xz"/'
}
# The repository step, which compresses the indexes once more after Release
# has summed them.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
indexes_changed_after_release() {
  spoiled_step make-repository.sh 's/^mv "\$new\/Release" "\$dist\/Release"$/&\nfor f in "$dist"\/main\/*\/Packages; do gzip -1n -f -k "$f"; done/'
}
# The facts of an unsigned build beside a signed build's repository, as an
# earlier build leaves it; beside none, but with the signed build's keys
# among its inputs; and of a signed build by a key that the caller's GnuPG
# home lacks.
unsigned_facts() { sed -i -e "s/^signing_key=.*/signing_key=''/" -e "s/^signing_keys=.*/signing_keys=''/" facts.sh; }
unsigned_with_repository() { unsigned_facts; }
unsigned_with_keys() { unsigned_facts && sed -i "s|^repository=.*|repository='$PWD/no-repository'|" facts.sh; }
unknown_signing_key() { sed -i "s/^signing_keys=.*/signing_keys='$(printf '%040d' 0)'/" facts.sh; }
# The fields' shell reader, which gives a field that the file lacks.
unknown_field_given() { spoiled_step control.sh 's/else fail(package " has no field " want)/else v = want/'; }
# The tarball's last member stamped an hour after the release time, in its place.
tarball_stamped_later() {
  local member
  own "$tarball"
  gzip -dc "$tarball" >release.tar
  member=$(tar -tf release.tar | tail -n 1)
  mkdir unpacked && tar -xf release.tar -C unpacked "$member"
  tar --delete -f release.tar "$member"
  tar -rf release.tar -C unpacked --owner=0 --group=0 --numeric-owner --mtime="@$(($(cat "$inputs/epoch") + 3600))" "$member"
  gzip -9n <release.tar >"$tarball"
  rm -r release.tar unpacked
}
tarball_without_license() {
  own "$tarball"
  gzip -dc "$tarball" >release.tar
  tar --delete -f release.tar "$prefix/LICENSE"
  gzip -n <release.tar >"$tarball"
  rm release.tar
}
# The tarball made again after COMMAND, run in its unpacked prefix under
# umask 022 (a file it makes has the tree's modes, whatever the builder's),
# each member in its order (.git last, where COMMAND made it), root's and stamped
# with the release time; beside a copy of the source that is no checkout, so
# that the unpacked tree's faults are what tarball.sh names.
tarball_changed() { # COMMAND...
  own "$tarball"
  mkdir unpacked
  tar -xzf "$tarball" -C unpacked
  tar -tzf "$tarball" >members
  (umask 022 && cd "unpacked/$prefix" && "$@")
  [ ! -e "unpacked/$prefix/.git" ] || echo "$prefix/.git" >>members
  tar -czf "$tarball" -C unpacked --owner=0 --group=0 --numeric-owner --mtime="@$(cat "$inputs/epoch")" --no-recursion -T members
  rm -r unpacked members
  mkdir -p src
  cp -r "$source_dir/packaging" "$source_dir/README.md" src/
  sed -i "s|^source_dir=.*|source_dir='$PWD/src'|" facts.sh
}
tarball_with_git() { tarball_changed sh -c 'echo "gitdir: /nowhere" >.git'; }
tarball_without_run_command() { tarball_changed sed -i '/^cmake --workflow --preset release && build\/release\/sheetsize$/d' README.md; }
# Its CMakeLists.txt stopping before anything is configured.
tarball_failing_to_configure() { tarball_changed sed -i '1a message(FATAL_ERROR "a spoiled CMakeLists.txt")' CMakeLists.txt; }
# Its program printing nothing; its build configuring a test, and looking
# for GoogleTest; and its debug build, the test command's, stopping.
tarball_of_a_silent_program() { tarball_changed sh -c 'echo "int main() { return 0; }" >src/main.cpp'; }
tarball_with_a_test() { tarball_changed sh -c 'printf "%s\n" "enable_testing()" "add_test(NAME spoiled COMMAND sheetsize)" >>CMakeLists.txt'; }
tarball_finding_googletest() { tarball_changed sh -c 'echo "find_package(GTest)" >>CMakeLists.txt'; }
tarball_failing_its_tests() {
  tarball_changed sh -c 'printf "%s\n" "if(CMAKE_BUILD_TYPE STREQUAL Debug)" "message(FATAL_ERROR \"a spoiled debug build\")" "endif()" >>CMakeLists.txt'
}
# README without its gpg line, and without its rpm --import line.
readme_without_gpg_verify() { spoiled_readme '/^gpg --import .* && gpg --verify /d'; }
readme_without_rpm_import() { spoiled_readme '/^rpm --import /d'; }
# A light row's setting, as though given from outside: the facts are sourced.
step_named_from_outside() { echo "SHEETSIZE_STEP_MUTANT=packaging/source-tarball.sh" >>facts.sh; }
# The checks that judge their input in a Debian root or a whole build are
# handed one that is missing, which they must name before they make either;
# those of the amd64 package, the host's, are handed that one.
no_first_deb() { rm "$(fact "$first" deb)"; }
no_last_deb() { rm "$(fact "$last" deb)"; }
no_amd64_deb() { rm "$(fact amd64 deb)"; }
no_amd64_rpm() { rm "$(fact amd64 rpm)"; }
no_tarball() { rm "$tarball"; }
# A rebuild, elsewhere, in which one package differs.
rebuild_with_a_change() {
  mkdir rebuilt
  for f in $files $checksums; do ln -s "$out/$f" "rebuilt/$f"; done
  f=rebuilt/$(fact "$last" deb)
  rm "$f" && cp "$out/${f#rebuilt/}" "$f" && printf x >>"$f"
}
# A rebuild, elsewhere, whose first .deb holds the page with another time
# stamp, packed again with the release's time and compression, so that the
# failure has the page's mtime to name among few other differences.
rebuild_with_another_page_time() {
  local deb
  deb=$(fact "$first" deb)
  mkdir rebuilt
  for f in $files $checksums; do ln -s "$out/$f" "rebuilt/$f"; done
  # Run where a failure does not end it, each step must pass for the next.
  rm "rebuilt/$deb" && (umask 022 && dpkg-deb -R "$out/$deb" tree) &&
    [ -f tree/usr/share/man/man1/sheetsize.1.gz ] && touch -d @86400 tree/usr/share/man/man1/sheetsize.1.gz &&
    SOURCE_DATE_EPOCH=$(cat "$inputs/epoch") dpkg-deb --root-owner-group -Zgzip -b tree "rebuilt/$deb" >/dev/null &&
    rm -r tree
}
# Rebuilds, elsewhere, that lack the tarball; whose checksums give another
# sum for the first .deb; whose first .rpm has a byte more at its end.
rebuild_without_the_tarball() {
  mkdir rebuilt
  for f in $files $checksums; do [ "$f" = "$tarball" ] || ln -s "$out/$f" "rebuilt/$f"; done
}
rebuild_with_other_sums() {
  mkdir rebuilt
  for f in $files; do ln -s "$out/$f" "rebuilt/$f"; done
  sed "/  $(fact "$first" deb)\$/s/^./x/" "$out/$checksums" >"rebuilt/$checksums"
}
rebuild_with_a_longer_rpm() {
  local rpm
  rpm=$(fact "$rpm_arch" rpm)
  mkdir rebuilt
  for f in $files $checksums; do ln -s "$out/$f" "rebuilt/$f"; done
  rm "rebuilt/$rpm" && cp "$out/$rpm" rebuilt/ && printf x >>"rebuilt/$rpm"
}

# The synopsis that lower_case_synopsis gives the .deb.
lowered=$(control_field sheetsize Description:synopsis | sed 's/^./\l&/')
rows="deb.sh|$highest|low_depends|is below GLIBC_
hardening.sh|$last|build_with_a_flag_more|$last's build: the compile of main.cpp adds -O3:
hardening.sh|$last|build_with_flags_swapped|$last's build: the compile of main.cpp has the facts' flags in another order:
hardening.sh|$last|build_through_a_launcher|$last's build: 0 compiles and 0 links by $(fact "$last" gnu_type)-g++ in
hardening.sh|$last|build_without_ninja_file|$last's build tree |/build has no build.ninja
hardening.sh|$last|build_of_no_ninja_file|ninja cannot list the commands of
hardening.sh|$last|flag_after_the_maps|$last's flags in the facts do not end with the table's hardening
hardening.sh|$last|flags_other_than_the_first|$last's flags in the facts, but for the table's and the maps, are not $first's: -g -O3
deb.sh|$first|binary_needing_libm|the binary needs libm.so.6 libc.so.6, not libc.so.6 alone
deb.sh|$first|lower_case_synopsis|Description: \"$lowered
deb.sh|$first|unversioned_depends|Depends: \"libc6\", not libc6 (>= VERSION) alone
deb.sh|$first|high_depends|Depends: \"libc6 (>= 9.0)\" asks for more than glibc
deb.sh|$first|unversioned_binary|the binary needs no GLIBC symbol version
deb.sh|$first|other_copyright|copyright's header is not DEP-5's|copyright's license text has lines neither|copyright's license text is not LICENSE's
deb.sh|$first|other_changelog|changelog's newest version is 0.0.1, not $version|changelog's newest date is Thu, 01 Jan 2015 00:00:00 +0000, not the release date|changelog is signed by Someone Else
hardening.sh|$rpm_arch|deb_binary_changed|the .deb and the .rpm hold different binaries
lintian.sh|$first|no_copyright|no-copyright-file
lintian.sh|$first|overridden_tag|O: sheetsize: no-manual-page
lintian.sh|$first|copyright_with_crs|P: sheetsize: copyright-has-crs
rpm.sh|$rpm_arch|rpm_of_another_arch|ARCH: \"$other_rpm\" is for|VENDOR: \"(none)\", not packaging/control's
rpm.sh|$rpm_arch|odd_rpm|not sheetsize-$version-$rpm_release|description lines over 80 characters|the payload is compressed with zstd, which older rpm cannot read|requires more than the C library: bash|requires GLIBC_9.0, above GLIBC_
rpm.sh|$rpm_arch|unrequiring_failing_rpm|no computed libc requirement|the installed binary failed against the oldest C library|the installed binary printed ''
rpm.sh|$rpm_arch|rpm_of_an_unowned_folder|rpm -e left the package's files behind: /usr/share/doc/sheetsize
rpm.sh|$rpm_arch|low_rpm|requires at most GLIBC_2.0, below GLIBC_
rpm.sh|$rpm_arch|unversioned_rpm|the binary needs no GLIBC symbol version
rpm.sh|$rpm_arch|rpm_failing_before_install|rpm -i failed: |%prein(sheetsize-$version-$rpm_release
rpm.sh|$rpm_arch|rpm_failing_before_erase|rpm -e failed: |%preun(sheetsize-$version-$rpm_release
rpm.sh|$rpm_arch|noarch_rpm|ARCH: \"noarch\", an rpm architecture that this check has no ELF machine for
rpmlint.sh|$rpm_arch|rpm_of_another_arch|E: no-changelogname-tag
rpmlint.sh|$rpm_arch|needless_filter|rpmlint no longer reports no-documentation
rpmlint.sh|$rpm_arch|needless_filter_needed_later|rpmlint no longer reports no-documentation
checksums.sh||no_first_deb|$(fact "$first" deb) is missing
checksums.sh||sums_out_of_form|has a line out of sha256sum's form
checksums.sh||sums_without_record|$checksums does not list the release files
checksums.sh||damaged_package|$(fact "$last" deb): FAILED
checksums.sh||readme_sum_of_no_line|README's command fails for
checksums.sh||stray_package|holds other release files than the release's
checksums.sh||partial_set_with_sums|made for a set of architectures that is not the whole release
checksums.sh||held_release|not a release: the files that make it differ from HEAD: packaging/release.cmake
record.sh||record_without_binutils|Toolchain-$last has no line for binutils
record.sh||record_out_of_form|the record: no line \"Commit:|the record: no line \"Maintainer:|the record: no line \"Release-Time:|the record: Build-Tools has no version of cmake|the record: Build-Tools has no version of dpkg|the record: Build-Tools has no version of gzip|the record: no architecture in its Build-Host line
signing.sh||unarmored_signature|$signature: not ASCII-armored
signing.sh||unsigned_rpm|, signed, does not verify
signing.sh||deb_changed_by_signing|signing changed $(fact "$first" deb)
signing.sh||sums_before_signing|sha256sum -c $checksums fails on the signed files
publish.sh||release_without_rpms|the release has no .rpm, which the manual's commands publish
publish.sh||manual_upload_without_modes|published under umask 077, the host has other modes than 755 and 644
publish.sh||manual_upload_failing|the manual's commands fail (
publish.sh||manual_upload_deleting|the release's upload removed the earlier release's deb/pool/main/sheetsize_0.9.9_
publish.sh||manual_without_clean_up|its Publishing section has no block 2 of commands
publish.sh||manual_clean_up_keeping|the manual's clean-up leaves the earlier release's deb/pool/main/sheetsize_0.9.9_
publish.sh||manual_clean_up_keeping_by_hash|after the clean-up, the host holds other files than the release's: 
repository.sh||repository_without_by_hash|Release: no Acquire-By-Hash: yes
repository.sh||packages_xz_of_nothing|: Packages.xz is not Packages
repository.sh||indexes_changed_after_release|Packages.gz differs from the Release's sum or size
repository.sh||failing_signing|sum-and-sign.sh failed: 
signing.sh||rpm_of_no_architecture|no architecture of the release makes sheetsize-0.9.0-1.noarch.rpm
tarball.sh||tarball_without_license|the tarball's members are not the tracked files
tarball.sh||tarball_stamped_later|members stamped other than with the release time
tarball.sh||tarball_with_git|the tarball holds .git
tarball.sh||tarball_without_run_command|README.md does not give: cmake --workflow --preset release && build/release/sheetsize
tarball.sh||tarball_failing_to_configure|the run command failed: |a spoiled CMakeLists.txt
tarball.sh||tarball_of_a_silent_program|the run command ended with: |Linking CXX executable sheetsize
tarball.sh||tarball_with_a_test|the run command configured tests
tarball.sh||tarball_finding_googletest|the run command looked for GoogleTest
tarball.sh||tarball_failing_its_tests|a spoiled debug build|the test command failed
tarball.sh||step_named_from_outside|SHEETSIZE_STEP_MUTANT names packaging/source-tarball.sh, which $source_dir has not changed
fields.sh||unknown_field_given|control.sh gives sheetsize's No-Such-Field
describe.sh||doubled_installed_size|+ Installed-Size: $(($(dpkg-deb -f "$out/$(fact "$first" deb)" Installed-Size) * 2)), not the payload's
describe.sh||urgent_changelog|+ changelog: sheetsize ($version) unstable; urgency=high
describe.sh||raised_depends|+ Depends: libc6 (>= $(fact "$first" ceiling)), where libc6 (>= the binary's newest GLIBC_ version) is
reproducible.sh|--compare-with @/rebuilt|rebuild_with_a_change|$(fact "$last" deb) differs from the rebuild of
reproducible.sh|--compare-with @/rebuilt|rebuild_with_another_page_time|$(fact "$first" deb): data: ./usr/share/man/man1/sheetsize.1.gz: mtime
reproducible.sh|--compare-with @/rebuilt|rebuild_without_the_tarball|$tarball: not made again from
oldest-glibc.sh||no_last_deb|$(fact "$last" deb) is missing
distribution.sh|debian|no_tarball|$tarball is missing"
# An unsigned release has no repository, keys or signer to spoil so.
if [ -n "$signing_key" ]; then
  rows+=$'\n'"repository.sh||unsigned_with_repository|the release is unsigned, and yet it has $repository"
  rows+=$'\n'"repository.sh||unsigned_with_keys|the release is unsigned, and yet its inputs hold keys: $(cat "$inputs/keys")"
  rows+=$'\n'"repository.sh||unknown_signing_key|no public key $(printf '%040d' 0) in"
  # README's lines that only a signed release's files are run through.
  rows+=$'\n'"signing.sh||readme_without_gpg_verify|/README.md has no gpg --verify line"
  rows+=$'\n'"signing.sh||readme_without_rpm_import|/README.md has no rpm --import line"
  # Only a signed release's checksums and .rpm files are compared in part.
  rows+=$'\n'"reproducible.sh|--compare-with @/rebuilt|rebuild_with_other_sums|$checksums differs from the rebuild's, .rpm lines left aside"
  rows+=$'\n'"reproducible.sh|--compare-with @/rebuilt|rebuild_with_a_longer_rpm|$(fact "$rpm_arch" rpm) differs from the rebuild's in more than its signature"
else
  echo "an unsigned release: unsigned_with_repository, unsigned_with_keys, unknown_signing_key, readme_without_gpg_verify, readme_without_rpm_import, rebuild_with_other_sums and rebuild_with_a_longer_rpm left out"
fi
if [ -n "$no_rpm" ]; then
  rows+=$'\n'"hardening.sh|$no_rpm|lazy_binary|hardening-check does not find Immediate binding|hardening-check fails on the $no_rpm binary"
else
  echo "every row has an rpm: lazy_binary left out"
fi
if [ -n "$marked" ]; then
  rows+=$'\n'"hardening.sh|$marked|unmarked_binary|$marked control-flow marking: main begins with"
else
  echo "no row marks control flow with -fcf-protection: unmarked_binary left out"
fi
for a in $time64s; do
  rows+=$'\n'"hardening.sh|$a|${a}_without_time64|$a 64-bit time: the build's flags have no -D_TIME_BITS=64: time64 is lost"
done
[ -n "$time64s" ] || echo "no row asks for 64-bit time: the rows without it left out"
# These two are built against this Debian's cross C library, whose start
# files (without PAC) and 32-bit time by default are the release Debian's
# alone: a later Debian's have PAC, and 64-bit time.
# shellcheck source=/dev/null # the machine's own
this_debian=$(. /etc/os-release && echo "$VERSION_CODENAME")
release_debian=$(sh "$source_dir/packaging/platform.sh" release_debian)
case " $architectures " in
  *" arm64 "*)
    if [ "$this_debian" = "$release_debian" ]; then
      rows+=$'\n'"hardening.sh|arm64|unprotected_arm64_binary|arm64 control-flow marking: the code has no paciasp: -mbranch-protection is lost"
    else
      echo "not the release's Debian: unprotected_arm64_binary left out"
    fi
    ;;
  *) echo "no arm64, whose branch protection hardening.sh judges: unprotected_arm64_binary left out" ;;
esac
if [ -n "$time64" ]; then
  rows+=$'\n'"hardening.sh|$time64|binary_calling_time|the $time64 binary calls a time function, and glibc"
  if [ "$this_debian" = "$release_debian" ]; then
    rows+=$'\n'"hardening.sh|$time64|binary_calling_time32|the $time64 binary calls a 32-bit time function, although glibc 2.36 has 64-bit time: time"
  else
    echo "not the release's Debian: binary_calling_time32 left out"
  fi
else
  echo "no row asks for 64-bit time: binary_calling_time left out"
fi
case " $architectures " in
  *" amd64 "*)
    rows+=$'\n'"install.sh|$oldest_debian|no_amd64_deb|$(fact amd64 deb) is missing"
    rows+=$'\n'"dnf.sh||no_amd64_rpm|$(fact amd64 rpm) is missing"
    rows+=$'\n'"hardening.sh|amd64|binary_of_its_own_start|amd64 control-flow marking: no address of main in _start at"
    ;;
  *) echo "no amd64, whose package install.sh and dnf.sh take and whose start hardening.sh reads: their rows left out" ;;
esac
n=0
while IFS='|' read -r check subject spoil message; do
  n=$((n + 1))
  [ -z "$only" ] || [ "$check" = "$only" ] || continue
  dir=$work/$n-$spoil
  mkdir -m 755 "$dir" "$dir/tmp"
  for f in $files $checksums; do ln -s "$out/$f" "$dir/$f"; done
  # A signed release's signature and key too, so that a row fails alike signed or not.
  for f in "$signature" "$public_key"; do [ ! -e "$out/$f" ] || ln -s "$out/$f" "$dir/$f"; done
  sed "s|^out=.*|out='$dir'|" "$facts" >"$dir/facts.sh"
  (cd "$dir" && "$spoil") || die "$check: the input could not be spoiled ($spoil)"
  # A failing check keeps its scratch, here in the row's folder.
  # shellcheck disable=SC2086 # the subject is words of their own, or none
  if TMPDIR=$dir/tmp bash "$here/$check" "$dir/facts.sh" ${subject//@/$dir} >"$dir/log" 2>&1; then
    fail "$check passes with $spoil: $(tail -n 5 "$dir/log")"
  else
    # A message of several parts between | wants each, for faults that one run reports.
    IFS='|' read -ra parts <<<"$message"
    for message in "${parts[@]}"; do
      if ! grep -qF -- "$message" "$dir/log"; then
        fail "$check fails with $spoil, but without \"$message\": $(tail -n 5 "$dir/log")"
      else
        echo "$check ${subject:+$subject }with $spoil: $(grep -m 1 -F -- "$message" "$dir/log")"
      fi
    done
  fi
done <<<"$rows"
[ -z "$only" ] || grep -q "^$only|" <<<"$rows" || die "no row checks $only"
exit $status
