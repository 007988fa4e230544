#!/bin/sh
# SPDX-License-Identifier: MIT
# The signed release's repositories, in REPO, ready to upload as they stand:
#   deb/     an apt repository (dists/stable, pool/main) of the .deb FILES
#            and the keyring package made here, sheetsize-archive-keyring,
#            which installs the keys at the path that the .sources names
#            and has the fields that packaging/control gives it;
#   rpm/     a dnf repository of the .rpm FILES (repodata/, signed);
#   at the top what a user puts on their machine: sheetsize.sources,
#   sheetsize-archive-keyring.gpg (binary, as apt's Signed-By wants),
#   sheetsize.repo and the same keys armored, sheetsize-archive-keyring.asc.
# SHEETSIZE_SIGNING_KEY names the keys that sign it, separated by blanks:
# the release's key first, and further ones (fingerprints, which
# check-key.sh judges with --further), so that users who hold only one
# of them verify it. The keys shipped are those and SHEETSIZE_NEXT_KEYS'
# (fingerprints in the same GnuPG home, each judged as the release's key),
# so that a key ships before it signs. Everything
# but the signatures is a function of the inputs: the Release is dated
# EPOCH, the release time, and has no Valid-Until, which would call for
# signing again on a schedule; apt refuses a Release dated in the future,
# so this refuses to run before EPOCH (SOURCE_DATE_EPOCH where it is set,
# as for the packages). DOC holds the copyright and changelog.gz that the
# keyring package carries. With --decision DECISION, the file that holds
# release-decision.sh's decision on this build, it makes none unless that
# is the release, and says why. It removes an earlier REPO first, so that
# a refusal leaves none either.
# Usage: SHEETSIZE_SIGNING_KEY='KEY [FPR...]' [SHEETSIZE_NEXT_KEYS='FPR...'] make-repository.sh [--decision DECISION] REPO VERSION EPOCH URL MAINTAINER DOC FILE...
set -eu
me=make-repository.sh
die() { echo "$me: $*" >&2; exit 1; }
decision=release
if [ "${1-}" = --decision ]; then
  decision=$(cat "$2")
  shift 2
fi
[ $# -ge 7 ] || die "usage: make-repository.sh [--decision DECISION] REPO VERSION EPOCH URL MAINTAINER DOC FILE..."
# Every final slash of URL goes, not one alone: any left makes URL//deb,
# another path to a server that keeps empty segments, as object stores do.
repo=$1 version=$2 epoch=${SOURCE_DATE_EPOCH:-$3} url=${4%"${4##*[!/]}"} maintainer=$5 doc=$6
shift 6
case $repo in /*) ;; *) repo=$PWD/$repo ;; esac
# Whatever stops it, no repository of earlier inputs is left to be uploaded.
rm -rf "$repo" "$repo.new"
if [ "$decision" != release ]; then
  echo "$me: ${decision#* }" >&2
  exit 0
fi
signers=$(echo "${SHEETSIZE_SIGNING_KEY-}" | xargs)
key=${signers%% *} shipped=$(echo "$signers ${SHEETSIZE_NEXT_KEYS-}" | xargs)
[ -n "$key" ] || die "SHEETSIZE_SIGNING_KEY is not set: an unsigned release has no repository"
for tool in apt-ftparchive:apt-utils createrepo_c:createrepo-c gpg:gpg dpkg-deb:dpkg xz:xz-utils rpm:rpm; do
  command -v "${tool%%:*}" >/dev/null || die "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done
# The keyring package's fields, packaging/control's.
field() { sh "$(dirname "$0")/control.sh" sheetsize-archive-keyring "$1"; }
section=$(field Section)
priority=$(field Priority)
description=$(field Description)
when=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M UTC')
[ "$epoch" -le "$(date +%s)" ] ||
  die "the release time $when lies in the future, and apt refuses a Release dated after its clock: make the repository at $when or later"
# Each key named, once, by the rules that configuring and the build applied.
fingerprints=$(sh "$(dirname "$0")/check-keys.sh" "$epoch") || exit 1
count=$(echo "$fingerprints" | wc -l)

new=$repo.new
mkdir -p "$new/deb/pool/main" "$new/rpm"
trap 'rm -rf "$new"' EXIT
# shellcheck disable=SC2086 # a list of fingerprints
gpg --batch --export-options export-minimal --export $shipped >"$new/sheetsize-archive-keyring.gpg"
# shellcheck disable=SC2086 # a list of fingerprints
gpg --batch --armor --export-options export-minimal --export $shipped >"$new/sheetsize-archive-keyring.asc"
exported=$(gpg --batch --with-colons --show-keys "$new/sheetsize-archive-keyring.gpg" 2>/dev/null | grep -c '^pub:' || true)
[ "$exported" = "$count" ] || die "gpg exports $exported distinct keys of $shipped, not $count"

# The keyring package, all of it stamped with the release time.
pkg=$new/keyring
docs=$pkg/usr/share/doc/sheetsize-archive-keyring
mkdir -p "$pkg/DEBIAN" "$pkg/usr/share/keyrings" "$docs"
# The keys under the extension that OpenPGP itself gives binary files, and
# the name that the .sources file and users' first install know.
cp "$new/sheetsize-archive-keyring.gpg" "$pkg/usr/share/keyrings/sheetsize-archive-keyring.pgp"
ln -s sheetsize-archive-keyring.pgp "$pkg/usr/share/keyrings/sheetsize-archive-keyring.gpg"
cp "$doc/copyright" "$doc/changelog.gz" "$docs/"
# KiB of each file, and one for every folder and link: du counts folders
# by what the file system gives them, which is no function of the inputs.
size=$(find "$pkg/usr" -printf '%y %s\n' | awk '{ t += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print t }')
cat >"$pkg/DEBIAN/control" <<EOF
Package: sheetsize-archive-keyring
Version: $version
Architecture: all
Multi-Arch: foreign
Maintainer: $maintainer
Installed-Size: $size
Section: $section
Priority: $priority
Description: $description
EOF
(cd "$pkg" && find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
chmod -R u=rwX,go=rX "$pkg"
find "$pkg" -exec touch -h -d "@$epoch" {} +
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz -b "$pkg" \
  "$new/deb/pool/main/sheetsize-archive-keyring_${version}_all.deb" >/dev/null
rm -rf "$pkg"

architectures=
for f; do
  case $f in
    *.deb)
      cp "$f" "$new/deb/pool/main/"
      architectures="$architectures $(dpkg-deb -f "$f" Architecture)"
      ;;
    *.rpm)
      cp "$f" "$new/rpm/"
      # dnf's metadata records each file's mtime: the package's build time.
      built=$(rpm -qp --qf '%{BUILDTIME}' "$f" 2>/dev/null) || die "rpm cannot read $f"
      touch -d "@$built" "$new/rpm/${f##*/}"
      ;;
  esac
done
architectures=$(echo "$architectures" | tr ' ' '\n' | LC_ALL=C sort -u | xargs)

# One signature by each signing key, so that a user who holds any of them verifies.
users=
for k in $signers; do users="$users --local-user $k"; done
sign() { # GPG_OPTION...
  # shellcheck disable=SC2086 # options of their own words
  gpg --batch --yes --digest-algo SHA512 $users "$@" ||
    die "gpg cannot sign with $signers (is each passphrase cached in gpg-agent?)"
}
# apt: one suite, each architecture's Packages listing the keyring too;
# SHA256 alone, and each index also under by-hash, so that a client never
# meets an index that a half-done upload has replaced.
ftparchive() { apt-ftparchive -o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false -o APT::FTPArchive::SHA512=false "$@"; }
cd "$new/deb"
dist=dists/stable
for arch in $architectures; do
  dir=$dist/main/binary-$arch
  mkdir -p "$dir/by-hash/SHA256"
  ftparchive packages --arch "$arch" pool/main >"$dir/Packages" 2>"$new/log" ||
    die "apt-ftparchive packages: $(cat "$new/log")"
  gzip -9n -k "$dir/Packages"
  xz -T1 -k "$dir/Packages"
  for f in "$dir"/Packages*; do
    cp "$f" "$dir/by-hash/SHA256/$(sha256sum "$f" | cut -d' ' -f1)"
  done
done
ftparchive -o APT::FTPArchive::Release::Origin=sheetsize -o APT::FTPArchive::Release::Label=sheetsize \
  -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
  -o APT::FTPArchive::Release::Date="$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S UTC')" \
  -o APT::FTPArchive::Release::Architectures="$architectures" -o APT::FTPArchive::Release::Components=main \
  -o APT::FTPArchive::Release::Acquire-By-Hash=yes \
  -o APT::FTPArchive::Release::Description="sheetsize $version" \
  release "$dist" >"$new/Release" 2>"$new/log" || die "apt-ftparchive release: $(cat "$new/log")"
mv "$new/Release" "$dist/Release"
sign --clearsign --output "$dist/InRelease" "$dist/Release"
sign --armor --detach-sign --output "$dist/Release.gpg" "$dist/Release"

# dnf: gzip, which yum on RHEL 7 reads too, and no sqlite, whose files differ
# from run to run; stamped with the release date.
cd "$new/rpm"
createrepo_c --quiet --workers 1 --no-database --general-compress-type gz --checksum sha256 \
  --revision "$epoch" --set-timestamp-to-revision . >"$new/log" 2>&1 || die "createrepo_c: $(cat "$new/log")"
sign --armor --detach-sign --output repodata/repomd.xml.asc repodata/repomd.xml

cd "$new"
rm -f log
cat >sheetsize.sources <<EOF
Types: deb
URIs: $url/deb
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/sheetsize-archive-keyring.gpg
EOF
cat >sheetsize.repo <<EOF
[sheetsize]
name=sheetsize
baseurl=$url/rpm
enabled=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=$url/sheetsize-archive-keyring.asc
EOF
# As it stands for upload, whatever the caller's umask.
chmod -R u=rwX,go=rX "$new"
cd /
rm -rf "$repo"
mv "$new" "$repo"
trap - EXIT
