#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2317 # the spoiling functions are called by name, from the table
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Each release check, handed a release with one known fault, must fail and
# say what: a check that passes whatever it is given passes a broken
# release too. Each row below names the check, its subject (@ is the row's
# folder), what is spoiled and the message expected. A row's release is a
# folder of links to the real files, copies of those it spoils, and facts
# whose out is that folder. install.sh, dnf.sh, run-on-oldest-libc.sh and
# distribution.sh judge the packages only in a Debian root, an installroot
# or a whole build, too dear here: each is handed a missing file instead.
# Only a whole release from a git checkout has every file that the rows
# spoil; any other build is skipped (status 77). With CHECK, the rows of
# that check's script alone.
# Usage: broken.sh FACTS [CHECK]
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
facts=$1 only=${2-} here=$(cd "$(dirname "$0")" && pwd)
load_facts "$facts"
if [ "$whole_release" != yes ] || ! is_checkout "$source_dir"; then
  echo "not a whole release from a git checkout: no checksums, record or tarball to spoil"
  exit 77
fi
# lintian runs as nobody, in a scratch under this one.
chmod 755 "$work"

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
low_depends() { repack "$(fact riscv64 deb)" sed -i 's/^Depends: .*/Depends: libc6 (>= 2.17)/' DEBIAN/control; }
# A program that needs libm too, in the amd64 .deb.
binary_needing_libm() {
  # shellcheck disable=SC2016 # the gnu type, as the repacking shell's argument
  repack "$(fact amd64 deb)" sh -c 'printf "int main(void) { return 0; }\n" |
    "$1-gcc" -x c - -Wl,--no-as-needed -lm -o usr/bin/sheetsize' sh "$(fact amd64 gnu_type)"
}
no_copyright() { repack "$(fact amd64 deb)" rm usr/share/doc/sheetsize/copyright; }
# The amd64 .deb's synopsis without its capital, as project()'s
# DESCRIPTION once gave it.
lower_case_synopsis() { repack "$(fact amd64 deb)" sed -i 's/^\(Description: \)\(.\)/\1\l\2/' DEBIAN/control; }
# A package of rpm's own making, the amd64 binary in it, for aarch64.
rpm_of_another_arch() {
  local name summary description license_name
  name=$(fact amd64 rpm)
  summary=$(control_field sheetsize Description:synopsis) || return
  description=$(control_field sheetsize Description:text) || return
  license_name=$(control_field sheetsize X-License) || return
  mkdir -p rpmbuild/root/usr/bin
  dpkg-deb --fsys-tarfile "$(fact amd64 deb)" >rpmbuild/fsys.tar
  tar -xOf rpmbuild/fsys.tar ./usr/bin/sheetsize >rpmbuild/root/usr/bin/sheetsize
  chmod 755 rpmbuild/root/usr/bin/sheetsize
  printf '%s\n' "Name: sheetsize" "Version: $version" "Release: $rpm_release" "Summary: $summary" "License: $license_name" \
    "%description" "$description" "%files" /usr/bin/sheetsize >rpmbuild/sheetsize.rpmbuild
  rpmbuild -bb --quiet --target aarch64 --buildroot "$PWD/rpmbuild/root" --define "_topdir $PWD/rpmbuild" \
    --define '__os_install_post %{nil}' --define 'debug_package %{nil}' rpmbuild/sheetsize.rpmbuild >rpmbuild/log 2>&1 ||
    die "rpmbuild cannot make the aarch64 package: $(cat rpmbuild/log)"
  rm "$name"
  mv rpmbuild/RPMS/aarch64/*.rpm "$name"
}
# A binary hardened in all but control-flow marking, in the amd64 .deb,
# whose .rpm the facts then leave out.
unmarked_binary() {
  local summary
  summary=$(control_field sheetsize Description:synopsis) || return
  mkdir -p tree/usr/bin && mkdir -m 755 tree/DEBIAN
  printf '#include <cstdio>\nint main(int argc, char **argv) { std::printf("%%s %%d\\n", argv[0], argc); }\n' |
    "$(fact amd64 gnu_type)-g++" -x c++ -O2 -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro,-z,now -fcf-protection=none \
      -o tree/usr/bin/sheetsize -
  rm "$(fact amd64 deb)"
  printf '%s\n' "Package: sheetsize" "Version: $version" "Architecture: amd64" "Maintainer: $maintainer" \
    "Description: $summary" >tree/DEBIAN/control
  dpkg-deb --root-owner-group -b tree "$(fact amd64 deb)" >/dev/null
  sed -i "s/^amd64_rpm=.*/amd64_rpm=''/" facts.sh
}
# A binary hardened as the release's but calling time(), in the armhf .deb:
# with -D_TIME_BITS=64 it calls __time64, which the oldest C library lacks.
binary_calling_time() {
  local summary
  summary=$(control_field sheetsize Description:synopsis) || return
  mkdir -p tree/usr/bin && mkdir -m 755 tree/DEBIAN
  printf '#include <cstdio>\n#include <ctime>\nint main() { std::printf("%%lld\\n", static_cast<long long>(std::time(nullptr))); }\n' |
    "$(fact armhf gnu_type)-g++" -x c++ -O2 -D_FORTIFY_SOURCE=2 -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64 -fPIE -pie \
      -Wl,-z,relro,-z,now -o tree/usr/bin/sheetsize -
  rm "$(fact armhf deb)"
  printf '%s\n' "Package: sheetsize" "Version: $version" "Architecture: armhf" "Maintainer: $maintainer" \
    "Description: $summary" >tree/DEBIAN/control
  dpkg-deb --root-owner-group -b tree "$(fact armhf deb)" >/dev/null
}
# A package without its page, an override in it hiding what lintian says of that.
overridden_tag() {
  repack "$(fact amd64 deb)" sh -c 'rm -r usr/share/man && sed -i "/man1/d" DEBIAN/md5sums &&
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
sums_without_record() { own "$checksums" && sed -i "/  $record\$/d" "$checksums"; }
# A package damaged after its checksum was written: not the first .deb, which README's command takes.
damaged_package() { own "$(fact i386 deb)" && printf x >>"$(fact i386 deb)"; }
# An earlier release's package left beside this one's.
stray_package() { ln -s "$out/$(fact amd64 rpm)" "sheetsize-0.9.0-1.x86_64.rpm"; }
# The whole release's checksums, record and all, in facts that call it a partial set.
partial_set_with_sums() { sed -i "s/^whole_release=.*/whole_release='no'/" facts.sh; }
record_without_binutils() { own "$record" && sed -i '/^Toolchain-riscv64:/,/^[^ ]/{/^ binutils/d}' "$record"; }
# A copy of the source whose release step STEP (in packaging/) is spoiled by
# the sed SCRIPT, and the row's facts pointed at it; SCRIPT must change it.
spoiled_step() { # STEP SCRIPT
  mkdir -p src
  cp -r "$source_dir/packaging" src/
  sed -i "$2" "src/packaging/$1"
  ! cmp -s "$source_dir/packaging/$1" "src/packaging/$1" || die "$1: the line that this spoils is not where it expects"
  sed -i "s|^source_dir=.*|source_dir='$PWD/src'|" facts.sh
}
# The signing step, with its signature unarmored.
unarmored_signature() { spoiled_step finish-release.sh 's/ --armor --detach-sign/ --detach-sign/'; }
# The signing step, which leaves the .rpm unsigned.
unsigned_rpm() { spoiled_step finish-release.sh 's/^      \*\.rpm)$/      *.rpm-never)/'; }
# The signing step, which also changes the .deb packages, as a step that
# stamps them would.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
deb_changed_by_signing() {
  spoiled_step finish-release.sh 's/^sha256sum -- "\$@" >"\$sums.new"$/for f; do case $f in *.deb) printf x >>"$f" ;; esac; done\n&/'
}
# The signing step, which sums the .rpm packages before it signs them.
# shellcheck disable=SC2016 # the step's own lines, which are not to expand here
sums_before_signing() {
  spoiled_step finish-release.sh '0,/^if \[ -n "\$key" \]; then$/s//sha256sum -- "$@" >"$sums.early"\n&/; 0,/^sha256sum -- "\$@" >"\$sums.new"$/s//mv "$sums.early" "$sums.new"/'
  grep -q '^mv "$sums.early" "$sums.new"$' src/packaging/finish-release.sh || die "finish-release.sh: its checksums are not where this expects them"
}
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
# The fields' shell reader, which gives a field that the file lacks.
unknown_field_given() { spoiled_step control.sh 's/else fail(package " has no field " want)/else v = want/'; }
tarball_without_license() {
  own "$tarball"
  gzip -dc "$tarball" >release.tar
  tar --delete -f release.tar "$prefix/LICENSE"
  gzip -n <release.tar >"$tarball"
  rm release.tar
}
# The checks that judge their input in a Debian root or a whole build are
# handed one that is missing, which they must name before they make either.
no_amd64_deb() { rm "$(fact amd64 deb)"; }
no_amd64_rpm() { rm "$(fact amd64 rpm)"; }
no_byte_order() { sed -i "s|^s390x_byte_order_file=.*|s390x_byte_order_file='$PWD/no-byte-order'|" facts.sh; }
no_tarball() { rm "$tarball"; }
# A rebuild, elsewhere, in which one package differs.
rebuild_with_a_change() {
  mkdir rebuilt
  for f in $files $checksums; do ln -s "$out/$f" "rebuilt/$f"; done
  f=rebuilt/$(fact i386 deb)
  rm "$f" && cp "$out/${f#rebuilt/}" "$f" && printf x >>"$f"
}

# The synopsis that lower_case_synopsis gives the .deb.
lowered=$(control_field sheetsize Description:synopsis | sed 's/^./\l&/')
rows="deb.sh|riscv64|low_depends|is below GLIBC_
deb.sh|amd64|binary_needing_libm|the binary needs libm.so.6 libc.so.6, not libc.so.6 alone
deb.sh|amd64|lower_case_synopsis|Description: \"$lowered
lintian.sh|amd64|no_copyright|no-copyright-file
lintian.sh|amd64|overridden_tag|O: sheetsize: no-manual-page
rpm.sh|amd64|rpm_of_another_arch|ARCH: \"aarch64\" is for AArch64, little endian; the binary is for Advanced Micro Devices X86-64
rpm.sh|amd64|rpm_of_another_arch|VENDOR: \"(none)\", not packaging/control's
rpmlint.sh|amd64|rpm_of_another_arch|E: no-changelogname-tag
rpmlint.sh|amd64|needless_filter|rpmlint no longer reports no-documentation
rpmlint.sh|amd64|needless_filter_needed_later|rpmlint no longer reports no-documentation
hardening.sh|amd64|unmarked_binary|amd64 control-flow marking: main begins with
hardening.sh|armhf|binary_calling_time|the armhf binary calls a time function, and glibc
checksums.sh||no_amd64_deb|$(fact amd64 deb) is missing
checksums.sh||sums_without_record|$checksums does not list the release files
checksums.sh||damaged_package|$(fact i386 deb): FAILED
checksums.sh||stray_package|holds other release files than the release's
checksums.sh||partial_set_with_sums|made for a set of architectures that is not the whole release
record.sh||record_without_binutils|Toolchain-riscv64 has no line for binutils
signing.sh||unarmored_signature|$signature: not ASCII-armored
signing.sh||unsigned_rpm|, signed, does not verify
signing.sh||deb_changed_by_signing|signing changed $(fact amd64 deb)
signing.sh||sums_before_signing|sha256sum -c $checksums fails on the signed files
repository.sh||repository_without_by_hash|Release: no Acquire-By-Hash: yes
repository.sh||packages_xz_of_nothing|: Packages.xz is not Packages
repository.sh||indexes_changed_after_release|Packages.gz differs from the Release's sum or size
tarball.sh||tarball_without_license|the tarball's members are not the tracked files
fields.sh||unknown_field_given|control.sh gives sheetsize's No-Such-Field
reproducible.sh|--compare-with @/rebuilt|rebuild_with_a_change|$(fact i386 deb) differs from the rebuild of
install.sh|$oldest_debian|no_amd64_deb|$(fact amd64 deb) is missing
dnf.sh||no_amd64_rpm|$(fact amd64 rpm) is missing
run-on-oldest-libc.sh||no_byte_order|no-byte-order is missing
distribution.sh|debian|no_tarball|$tarball is missing"
n=0
while IFS='|' read -r check subject spoil message; do
  n=$((n + 1))
  [ -z "$only" ] || [ "$check" = "$only" ] || continue
  dir=$work/$n-$spoil
  mkdir -m 755 "$dir" "$dir/tmp"
  for f in $files $checksums; do ln -s "$out/$f" "$dir/$f"; done
  sed "s|^out=.*|out='$dir'|" "$facts" >"$dir/facts.sh"
  (cd "$dir" && "$spoil") || die "$check: the input could not be spoiled ($spoil)"
  # A failing check keeps its scratch, here in the row's folder.
  # shellcheck disable=SC2086 # the subject is words of their own, or none
  if TMPDIR=$dir/tmp bash "$here/$check" "$dir/facts.sh" ${subject//@/$dir} >"$dir/log" 2>&1; then
    fail "$check passes with $spoil: $(tail -n 5 "$dir/log")"
  elif ! grep -qF -- "$message" "$dir/log"; then
    fail "$check fails with $spoil, but without \"$message\": $(tail -n 5 "$dir/log")"
  else
    echo "$check ${subject:+$subject }with $spoil: $(grep -m 1 -F -- "$message" "$dir/log")"
  fi
done <<<"$rows"
[ -z "$only" ] || grep -q "^$only|" <<<"$rows" || die "no row checks $only"
exit $status
