#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Users install and upgrade sheetsize through the release's dnf repository,
# with gpgcheck and repo_gpgcheck on as its .repo file sets them: Debian's
# own dnf 4, as root on this host, into a scratch --installroot whose rpm
# database holds the host's C library. The repositories are made by the
# release's own steps with throwaway keys A and B (tests/package/release-steps.sh),
# one at a time at the same file:// URL: README.md's lines, with that URL
# put in, install 0.9.8 from one signed by A alone; `dnf upgrade` takes,
# for a user of every release, 0.9.9, signed by A, whose key file names B
# too, 0.9.10, whose packages B signs and whose repomd.xml.asc both B and
# A, and this release, signed by B alone, and its own /usr/bin/sheetsize;
# for a user who skipped 0.9.9, 0.9.10 and then this release. Each imports
# B from the key file once at 0.9.10, the first package that B signs (what
# -y answers here, a user is asked), for rpm's keyring, and once for dnf's
# keyring of the repository's metadata, at this release, that A no longer
# signs; so for dnf B needs only to be in that file by the first release
# whose packages it signs.
# In a fresh root each, the same lines refuse, and install nothing from, a
# repository whose repomd.xml was changed under its signature, one whose
# package carries no signature, and one whose package is signed by a key
# that its key file does not name. The earlier versions are built by
# rpmbuild from the release package's files, each /usr/bin/sheetsize with a
# line of its own after the program.
# Not run here: Fedora's dnf5 and rpm-sequoia, and RHEL 7's yum. A release
# without amd64 has no package for this machine: the check is then skipped
# (status 77).
# Usage: dnf.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
. "$(dirname "$0")/debs.sh"
. "$(dirname "$0")/readme.sh"
load_facts "$1"
case " $architectures " in
  *" amd64 "*) ;;
  *)
    echo "the release has no amd64, and so no package for dnf on this machine"
    exit 77
    ;;
esac
release=$rpm_release
rpm_file=$out/$(fact amd64 rpm)
deb=$out/$(fact amd64 deb)
gnu_type=$(fact amd64 gnu_type)
need "$rpm_file" "$deb"
[ "$(id -u)" = 0 ] || die "needs root: dnf installs, into its --installroot too, only as root"
for tool in dnf:dnf rpmbuild:rpm rpmsign:rpm rpm2cpio:rpm2cpio cpio:cpio createrepo_c:createrepo-c gpg:gpg curl:curl readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || die "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done
arch=$(rpm -qp --qf '%{ARCH}' "$rpm_file" 2>/dev/null)
[ "$arch/$(uname -m)" = x86_64/x86_64 ] ||
  die "$rpm_file is for $arch, this machine is $(uname -m): dnf takes the amd64 package on an x86_64 machine alone"

# rpmbuild's files, its temporary scripts too, in the scratch; no stripping,
# no build-id links and no debug package: the files as they are.
mkdir "$work/rpmbuild" "$work/tmp" "$work/rpms"
build_rpm() { # BUILD_FILE MACRO...
  local build_file=$1 defines=() d
  shift
  for d; do defines+=(--define "$d"); done
  rpmbuild -bb --quiet --define "_topdir $work/rpmbuild" --define "_tmppath $work/tmp" \
    --define "_rpmdir $work/rpms" --define '_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm' \
    --define '__os_install_post %{nil}' --define '_build_id_links none' --define 'debug_package %{nil}' \
    "${defines[@]}" "$build_file" >"$work/rpmbuild.log" 2>&1 || die "rpmbuild $build_file failed: $(cat "$work/rpmbuild.log")"
}

# The release package's files, through a file: cpio stops reading at its
# trailer, which under pipefail would fail rpm2cpio with SIGPIPE.
payload=$work/payload
mkdir "$payload"
rpm2cpio "$rpm_file" >"$work/payload.cpio"
(cd "$payload" && cpio -idm --quiet <"$work/payload.cpio")
# The earlier versions: the same files, the same folder owned, the summary
# and license of packaging/control, and the requirements that rpm computes
# from them itself.
summary=$(control_field sheetsize Description:synopsis)
license_name=$(control_field sheetsize X-License)
{
  cat <<EOF
Name: sheetsize
Version: %{earlier}
Release: $release
Summary: $summary
License: $license_name
%description
An earlier sheetsize, with the release's files, to upgrade from.
%install
cp -a %{payload}/. %{buildroot}
%files
EOF
  rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$rpm_file" 2>/dev/null | sed 's/^d[^ ]* /%dir /; s/^[^%][^ ]* //'
} >"$work/earlier.rpmbuild"
# rpm's own features aside, which follow the rpm that built it.
requires() { rpm -qpR "$1" 2>/dev/null | sed '/^rpmlib(/d'; } # RPM
wanted=$(requires "$rpm_file")
has '^libc\.so\.6\(\)\(64bit\)$' "$wanted" || die "${rpm_file##*/} does not require libc.so.6()(64bit): $wanted"
for v in 0.9.8 0.9.9 0.9.10; do
  # A program of its own too, which the upgrade must replace with the release's.
  rm -rf "$work/earlier"
  cp -a "$payload" "$work/earlier"
  echo "sheetsize $v" >>"$work/earlier/usr/bin/sheetsize"
  build_rpm "$work/earlier.rpmbuild" "earlier $v" "payload $work/earlier"
  [ "$(requires "$work/rpms/sheetsize-$v-$release.$arch.rpm")" = "$wanted" ] ||
    die "sheetsize $v requires other than the release: $(requires "$work/rpms/sheetsize-$v-$release.$arch.rpm")"
done

# The C library that the roots' rpm database holds: this host's own files,
# the loader that the binary names among them, whose Provides rpm computes.
# All but rtld(GNU_HASH): rpm's elfdeps makes it only a requirement, of an
# object with a GNU hash table and no DT_HASH (the loader's own too), and
# Fedora's glibc provides it by hand.
libc=$work/libc
loader=$(readelf -lW "$payload/usr/bin/sheetsize" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
[ -n "$loader" ] || die "the release's /usr/bin/sheetsize names no loader"
glibc_files=
for f in "/lib/$gnu_type/libc.so.6" "$loader"; do
  f=$(readlink -f "$f")
  mkdir -p "$libc${f%/*}"
  cp "$f" "$libc$f"
  glibc_files="$glibc_files$f"$'\n'
done
glibc_version=$(getconf GNU_LIBC_VERSION)
cat >"$work/glibc.rpmbuild" <<EOF
Name: glibc
Version: ${glibc_version#glibc }
Release: 1
Summary: This host's C library, for a check's dnf root
License: LGPL-2.1-or-later
Provides: rtld(GNU_HASH)
%description
This host's C library and loader, for a check's dnf root.
%install
cp -a %{payload}/. %{buildroot}
%files
$glibc_files
EOF
build_rpm "$work/glibc.rpmbuild" "payload $libc"
glibc=$(echo "$work"/rpms/glibc-*.rpm)
provided=$(rpm -qp --provides "$glibc" 2>/dev/null)
while read -r requirement; do
  grep -qxF -- "$requirement" <<<"$provided" ||
    die "${glibc##*/} does not provide $requirement, which sheetsize requires: $provided"
done <<<"$wanted"
# A root with the C library in its rpm database alone (--justdb): rpm and
# dnf judge requirements by the database, and nothing runs in the root, so
# a copy of the files there would serve nothing.
new_root() { # ROOT
  rpm --root "$1" --initdb
  rpm --root "$1" -i --justdb "$glibc" 2>"$work/glibc.log" || die "rpm -i --justdb ${glibc##*/} failed: $(cat "$work/glibc.log")"
}

# The repositories, each made by the release's own steps, for one URL;
# make-repository.sh makes an apt repository too, of one .deb at least:
# the release's, repacked as the earlier version.
gnupg_home
# dnf's gpg starts an agent in each root's copy of the keys, which would
# outlive a check that failed and kept its scratch.
root_agents() {
  local d
  for d in "$work"/roots/*/var/cache/dnf/*/pubring; do
    [ ! -d "$d" ] || gpgconf --homedir "$d" --kill gpg-agent
  done
}
at_exit="root_agents; $at_exit"
a=$(new_key 'sheetsize check A <a@example.invalid>' rsa3072)
b=$(new_key 'sheetsize check B <b@example.invalid>' rsa3072)
repositories=$work/repositories url=file://$work/repository
mkdir "$repositories" "$work/debs"
for v in 0.9.8 0.9.9 0.9.10; do repack_deb "$deb" "$v" "$work/debs"; done
make_repository "$repositories/signed-by-a" 0.9.8 "$url" "$a" '' \
  "$work/rpms/sheetsize-0.9.8-$release.$arch.rpm" "$work/debs/sheetsize_0.9.8_amd64.deb"
make_repository "$repositories/signed-by-a-next-b" 0.9.9 "$url" "$a" "$b" \
  "$work/rpms/sheetsize-0.9.9-$release.$arch.rpm" "$work/debs/sheetsize_0.9.9_amd64.deb"
make_repository "$repositories/signed-by-b-and-a" 0.9.10 "$url" "$b $a" '' \
  "$work/rpms/sheetsize-0.9.10-$release.$arch.rpm" "$work/debs/sheetsize_0.9.10_amd64.deb"
release_files=("$deb")
for each in $architectures; do
  r=$(fact "$each" rpm)
  [ -z "$r" ] || release_files+=("$(as_made "$r")")
done
make_repository "$repositories/release-signed-by-b" "$version" "$url" "$b" '' "${release_files[@]}"
# What a tamperer who rewrote the files can change: a byte of repomd.xml
# that nothing but its signature guards.
cp -a "$repositories/release-signed-by-b" "$repositories/tampered-repomd"
sed -i 's|<revision>\([0-9]*\)</revision>|<revision>\11</revision>|' "$repositories/tampered-repomd/rpm/repodata/repomd.xml"
! cmp -s "$repositories"/{release-signed-by-b,tampered-repomd}/rpm/repodata/repomd.xml || die "repomd.xml has no revision to change"
# Packages that the metadata, signed by B, lists as they are: the release's
# with its signature removed, or signed by A (sum-and-sign.sh, the
# release's signing step), which the key file no longer names.
mkdir "$work/unsigned" "$work/signed-by-a"
cp "$rpm_file" "$work/unsigned/"
rpmsign --delsign "$work/unsigned/${rpm_file##*/}" >"$work/rpmsign.log" 2>&1 || die "rpmsign --delsign failed: $(cat "$work/rpmsign.log")"
publish_repository "$repositories/unsigned-package" "$version" "$url" "$b" '' "$work/unsigned/${rpm_file##*/}" "$deb"
sign_copies "$work/signed-by-a" "$a" "$(as_made "${rpm_file##*/}")"
publish_repository "$repositories/package-signed-by-a" "$version" "$url" "$b" '' "$work/signed-by-a/${rpm_file##*/}" "$deb"

# README's lines as this host runs them, by sed: the .repo file goes to the
# root's /etc/yum.repos.d, and dnf, wherever a command starts (a line, or
# after "&& " or "; "), works on the root (--installroot) with no question
# (-y, a user's yes), a release version, which an empty root has no package
# to tell and the .repo file does not use, and the root's repositories
# alone, never the host's; so does rpm (--root), which they may call too.
# Nothing else in them changes.
readme_lines dnf.sh "$url" >"$work/readme.sh"
for_root() { # ROOT LINE...
  printf '%s\n' "${@:2}" | sed -E -e "s|/etc/yum\.repos\.d/|$1/etc/yum.repos.d/|g" \
    -e "s#(^|&& |; )dnf #\1dnf --installroot=$1 -y --releasever=$version --setopt=reposdir=$1/etc/yum.repos.d #g" \
    -e "s#(^|&& |; )rpm #\1rpm --root=$1 #g"
}
run() { # REPOSITORY ROOT NAME LINE...: the lines run in ROOT, with the URL at REPOSITORY, logged in NAME.log
  ln -sfn "$repositories/$1" "$work/repository"
  mkdir -p "$2/etc/yum.repos.d"
  for_root "$2" "${@:4}" >"$work/$3.sh"
  sh -e "$work/$3.sh" >"$work/$3.log" 2>&1 </dev/null
}
installed() { rpm --root "$1" -q sheetsize 2>/dev/null; } # ROOT
# The keys that rpm in ROOT trusts, by their user ids' names.
trusted() { rpm --root "$1" -q gpg-pubkey --qf '%{PACKAGER}\n' 2>/dev/null | sed 's/^sheetsize check \(.\) .*/\1/' | xargs; } # ROOT

while read -r name reason; do
  root=$work/roots/$name
  new_root "$root"
  ! run "$name" "$root" "$name" "$(cat "$work/readme.sh")" || die "$name: README's lines installed: $(cat "$work/$name.log")"
  has "$reason" "$(cat "$work/$name.log")" || die "$name: refused for another reason: $(cat "$work/$name.log")"
  ! installed "$root" >/dev/null || die "$name: refused, and yet installed $(installed "$root")"
  echo "$name: refused, with nothing installed: $(grep -E "$reason" "$work/$name.log" | sed -n 1p)"
done <<EOF
tampered-repomd repomd\.xml GPG signature verification error
unsigned-package Package sheetsize-.* is not signed
package-signed-by-a Public key for sheetsize-.* is not installed
EOF

# The keys that dnf imported in LOG, as "KEY:metadata" for its keyring of
# the repository's metadata (repo_gpgcheck), before it resolves anything,
# or "KEY:packages" for rpm's (gpgcheck), each KEY the user id's letter.
imported() { # LOG
  awk '/^Dependencies resolved\./ { kind = "packages" }
    /^ Userid *: "sheetsize check .* </ { print $5 ":" (kind ? kind : "metadata") }' "$1" | xargs
}
# A user who installs 0.9.8, signed by A alone, by README's lines in a root
# of their own, and then takes each "REPOSITORY VERSION" in turn with `dnf
# upgrade`, with no other step: dnf asks to import B from the key file
# once for rpm's keyring, at 0.9.10, whose packages B signs first, and once
# for its keyring of the metadata, at this release, whose repomd.xml.asc A
# no longer signs; the release's package, that B signed, is installed last.
upgrades() { # USER STAGE...
  local user=$1 root=$work/roots/$1 stage name imports got signed_by b_id
  new_root "$root"
  run signed-by-a "$root" "$user" "$(cat "$work/readme.sh")" || die "$user: README's lines failed: $(cat "$work/$user.log")"
  [ "$(installed "$root")" = "sheetsize-0.9.8-$release.$arch" ] ||
    die "$user: README's lines installed $(installed "$root"), not sheetsize-0.9.8-$release.$arch: $(cat "$work/$user.log")"
  ! cmp -s "$root/usr/bin/sheetsize" "$payload/usr/bin/sheetsize" || die "0.9.8 installed the release's own /usr/bin/sheetsize"
  [ "$(imported "$work/$user.log")" = "A:metadata A:packages" ] ||
    die "$user: dnf imported $(imported "$work/$user.log"), not A for the metadata and A for the packages: $(cat "$work/$user.log")"
  echo "$user, signed-by-a: README's lines install $(installed "$root"); rpm trusts $(trusted "$root")"
  imports=
  for stage in "${@:2}"; do
    name=$user-${stage% *}
    # dnf reads the repository again once its copy of the metadata is 48 hours
    # old (metadata_expire), or at once with --refresh.
    run "${stage% *}" "$root" "$name" 'dnf --refresh upgrade' || die "$name: dnf upgrade failed: $(cat "$work/$name.log")"
    [ "$(installed "$root")" = "sheetsize-${stage#* }-$release.$arch" ] ||
      die "$name: dnf upgrade left $(installed "$root"), not sheetsize-${stage#* }-$release.$arch: $(cat "$work/$name.log")"
    got=$(imported "$work/$name.log")
    imports="$imports${got:+ ${stage% *}:$got}"
    echo "$name: dnf upgrade takes $(installed "$root")${got:+, imports $got}; rpm trusts $(trusted "$root")"
  done
  [ "$imports" = " signed-by-b-and-a:B:packages release-signed-by-b:B:metadata" ] ||
    die "$user: dnf imported${imports:- nothing}, not B for the packages at signed-by-b-and-a and for the metadata at release-signed-by-b"
  cmp "$root/usr/bin/sheetsize" "$payload/usr/bin/sheetsize" || die "$user: the upgrade installed another /usr/bin/sheetsize than the release's"
  # The package installed is the one that B signed, as rpm recorded it.
  signed_by=$(rpm --root "$root" -q --qf '%{RSAHEADER:pgpsig}' sheetsize)
  b_id=$(tr 'A-F' 'a-f' <<<"${b: -16}")
  has "Key ID $b_id\$" "$signed_by" || die "$user: the package installed is not signed by B ($b_id): $signed_by"
  echo "$user: upgraded to the release's own /usr/bin/sheetsize, in the package signed by B alone: $signed_by"
}
upgrades every-release "signed-by-a-next-b 0.9.9" "signed-by-b-and-a 0.9.10" "release-signed-by-b $version"
# Who skipped 0.9.9 takes 0.9.10, whose repomd.xml.asc A signs too.
upgrades skipped "signed-by-b-and-a 0.9.10" "release-signed-by-b $version"
