#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release's repository step (packaging/make-repository.sh), run on
# copies of the release signed with a throwaway key A that names a key B
# as next (tests/package/release-steps.sh), ten hours west of UTC, and
# last on the release's own repository where the release is signed:
# - apt: a Release dated the release date, with no Valid-Until, SHA256
#   sums alone, Acquire-By-Hash and the table's architectures; each index
#   that it lists has that sum and size, and stands under by-hash too; each
#   architecture's Packages (the same in .gz and .xz) lists that
#   architecture's sheetsize and the keyring package as the pool holds
#   them; InRelease's signed text is Release, and it and Release.gpg
#   verify, over SHA-512, against the keyring alone;
# - dnf: repomd.xml.asc verifies, and the metadata lists every signed .rpm
#   with its checksum, dated the release date, its file time its build time;
# - what users install by hand: the .sources and the .repo name the URL,
#   the keyring's path and both gpg checks; the keyring is binary OpenPGP,
#   not a keybox, which Debian 13's apt rejects, and holds the keys, as the
#   armored key file does;
# - sheetsize-archive-keyring: architecture all, with the fields that
#   packaging/control gives it, owning that keyring (a link to the same
#   keys as .pgp, the name that lintian asks for), lintian-clean;
# - the same files but the signatures when made on a tmpfs, whose folders
#   have other sizes than those of the scratch's file system, at UTC+14 and
#   under umask 077, every folder 755 and every file 644;
# - the same files but the signatures when made for the URL with two final
#   slashes, and judged alike handed the URL with one; a .sources of
#   URL//deb fails the check even when handed URL/;
# - copies of that repository, each with a fault that the step does not
#   make (a keybox, a key left out, an index, a package or a signature
#   changed), each failed with its message.
# A further key that expires within two years signs, and is named; a next
# key needs no secret key here. The step refuses to date a Release in the
# future, and a key that is weak, expired, revoked, no fingerprint, named
# twice or a name of two keys (the table at the end), to run without a key,
# without any tool that it needs, where gpg cannot sign, or with no FILE,
# saying how it is called; handed a decision (--decision) that is no
# release, held back or of a partial set, it makes no repository and says
# the decision's why. Each refusal leaves no repository, an earlier
# one neither. An unsigned release has
# no repository, and no keys among its inputs. A build of fewer
# architectures is no release, and has no repository: the check is then
# skipped (status 77); one held back fails.
# Usage: repository.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
. "$(dirname "$0")/debs.sh"
load_facts "$1"
load_decision
skip_unless_release "it is not signed, and has no repository"
[ -n "$signing_key" ] || [ ! -e "$repository" ] || die "the release is unsigned, and yet it has $repository"
# No key is an input of an unsigned release, which the builder's keyring would otherwise be.
[ -n "$signing_key" ] || [ -z "$(cat "$inputs/keys")" ] || die "the release is unsigned, and yet its inputs hold keys: $(cat "$inputs/keys")"

# Each field NAME of a control stanza on standard input.
field() { sed -n "s/^$1: //p"; } # NAME
sha256() { sha256sum <"$1" | cut -d ' ' -f 1; }
# FILE holds TEXT, or the first line that it has otherwise is named.
same_lines() { # FILE TEXT
  local lines want got
  [ "$(cat "$1")" != "$2" ] || return 0
  # diff's status is 1 here, where the two differ.
  lines=$(diff <(printf '%s\n' "$2") "$1") || true
  want=$(awk '/^< / { print substr($0, 3); exit }' <<<"$lines")
  got=$(awk '/^> / { print substr($0, 3); exit }' <<<"$lines")
  die "${1##*/}: has \"$got\", not \"$want\""
}
# For each stanza on standard input, a line of its fields NAMES, in that order.
stanzas() { # NAME...
  awk -v names="$*" -v RS= -F '\n' 'BEGIN { n = split(names, name, " ") }
    { delete v; for (i = 1; i <= NF; i++) { k = $i; sub(/: .*/, "", k); x = $i; sub(/^[^:]*: /, "", x); v[k] = x }
      line = v[name[1]]; for (j = 2; j <= n; j++) line = line " " v[name[j]]; print line }'
}

# Checks REPO as made for URL on EPOCH, signed with SIGNERS, fingerprints
# separated by blanks, the packages with the first of them, and shipping
# KEYS, fingerprints, signers and next keys.
check_repository() { # REPO URL EPOCH SIGNERS KEYS...
  local repo=$1 url=$2 epoch=$3 signers=$4 signer=${4%% *} keyring ids dist dir arch f sum size path want got signature signed name
  shift 4
  # URL's final slashes go, as the step drops them: URL/ is judged as URL,
  # and a repository of URL//deb passes under neither.
  url=${url%"${url##*[!/]}"}
  keyring=$repo/sheetsize-archive-keyring.gpg
  need "$keyring" "$repo/sheetsize-archive-keyring.asc" "$repo/sheetsize.sources" "$repo/sheetsize.repo"

  # The keys, binary, as the same keys armored.
  # A keybox first, whose first byte, of its length, is no packet's either.
  [ "$(od -An -tx1 -j8 -N4 "$keyring" | tr -d ' ')" != 4b425866 ] || die "$keyring is a keybox"
  case $(od -An -tx1 -N1 "$keyring" | tr -d ' ') in
    98 | 99 | c6) ;;
    *) die "$keyring: not binary OpenPGP (its first byte is $(od -An -tx1 -N1 "$keyring"))" ;;
  esac
  got=$(gpg --batch --with-colons --show-keys "$keyring" 2>/dev/null |
    awk -F: '$1 == "pub" { p = 1 } $1 == "fpr" && p { print $10; p = 0 }' | LC_ALL=C sort)
  [ "$got" = "$(printf '%s\n' "$@" | LC_ALL=C sort)" ] || die "$keyring holds the keys $got, not $*"
  gpg --batch --dearmor <"$repo/sheetsize-archive-keyring.asc" >"$work/dearmored"
  cmp -s "$work/dearmored" "$keyring" || die "sheetsize-archive-keyring.asc holds other keys than $keyring"

  same_lines "$repo/sheetsize.sources" "Types: deb
URIs: $url/deb
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/sheetsize-archive-keyring.gpg"
  same_lines "$repo/sheetsize.repo" "[sheetsize]
name=sheetsize
baseurl=$url/rpm
enabled=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=$url/sheetsize-archive-keyring.asc"

  # apt: the Release, and each index that it lists.
  dist=$repo/deb/dists/stable
  need "$dist/Release" "$dist/InRelease" "$dist/Release.gpg"
  want="$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S UTC')"
  [ "$(field Date <"$dist/Release")" = "$want" ] || die "Release: Date: $(field Date <"$dist/Release"), not $want"
  [ "$(field Acquire-By-Hash <"$dist/Release")" = yes ] || die "Release: no Acquire-By-Hash: yes"
  [ "$(field Architectures <"$dist/Release")" = "$(tr ' ' '\n' <<<"$architectures" | LC_ALL=C sort | xargs)" ] ||
    die "Release: Architectures: $(field Architectures <"$dist/Release"), not the table's $architectures"
  ! grep -Eq '^(Valid-Until|MD5Sum|SHA1|SHA512):' "$dist/Release" ||
    die "Release has $(grep -Eo '^(Valid-Until|MD5Sum|SHA1|SHA512):' "$dist/Release" | xargs)"
  sed -n '/^SHA256:$/,/^[^ ]/s/^ //p' "$dist/Release" >"$work/sums"
  [ "$(wc -l <"$work/sums")" = $((3 * $(wc -w <<<"$architectures"))) ] ||
    die "Release lists $(wc -l <"$work/sums") indexes, not Packages, .gz and .xz for each architecture"
  while read -r sum size path; do
    f=$dist/$path
    [ "$(sha256 "$f") $(wc -c <"$f")" = "$sum $size" ] || die "$path differs from the Release's sum or size"
    cmp -s "$f" "$(dirname "$f")/by-hash/SHA256/$sum" || die "$path is not under by-hash/SHA256/$sum"
  done <"$work/sums"
  for arch in $architectures; do
    dir=$dist/main/binary-$arch
    gzip -dc "$dir/Packages.gz" | cmp -s - "$dir/Packages" || die "$arch: Packages.gz is not Packages"
    xz -dc "$dir/Packages.xz" | cmp -s - "$dir/Packages" || die "$arch: Packages.xz is not Packages"
    ! grep -Eq '^(MD5sum|SHA1|SHA512):' "$dir/Packages" ||
      die "$arch: Packages has $(grep -Eo '^(MD5sum|SHA1|SHA512):' "$dir/Packages" | sort -u | xargs), not SHA256 alone"
    got=$(stanzas Package Version Architecture <"$dir/Packages" | LC_ALL=C sort)
    [ "$got" = "sheetsize $version $arch
sheetsize-archive-keyring $version all" ] || die "$arch: Packages lists: $got"
    stanzas Filename SHA256 <"$dir/Packages" >"$work/pool"
    while read -r path sum; do
      [ "$(sha256 "$repo/deb/$path")" = "$sum" ] || die "$arch: $path is not what Packages says"
    done <"$work/pool"
    cmp -s "$repo/deb/pool/main/$(fact "$arch" deb)" "$out/$(fact "$arch" deb)" ||
      die "the pool's $(fact "$arch" deb) is not the release's"
  done

  # Every signed file verifies against the keyring alone, with one signature
  # by each signer (the last field of gpgv's VALIDSIG, the primary key) and
  # no other, each over SHA-512.
  gpgv --keyring "$keyring" --output "$work/signed-text" "$dist/InRelease" 2>/dev/null ||
    die "InRelease does not verify against the keyring: $(gpgv --keyring "$keyring" "$dist/InRelease" 2>&1)"
  cmp -s "$work/signed-text" "$dist/Release" || die "InRelease's signed text is not Release"
  for f in "$dist/InRelease:" "$dist/Release.gpg:$dist/Release" "$repo/rpm/repodata/repomd.xml.asc:$repo/rpm/repodata/repomd.xml"; do
    signature=${f%%:*} signed=${f#*:}
    gpgv --status-fd 1 --keyring "$keyring" "$signature" ${signed:+"$signed"} >"$work/gpgv.status" 2>"$work/gpgv.log" ||
      die "${signature##*/} does not verify against the keyring: $(cat "$work/gpgv.log")"
    got=$(sed -n 's/^\[GNUPG:\] VALIDSIG .* \([0-9A-F]*\)$/\1/p' "$work/gpgv.status" | LC_ALL=C sort | xargs)
    [ "$got" = "$(tr ' ' '\n' <<<"$signers" | LC_ALL=C sort | xargs)" ] ||
      die "${signature##*/} is signed by ${got:-no key}, not by each of $signers: $(cat "$work/gpgv.status")"
    # Of InRelease, its signature block alone, which gpg lists as packets.
    sed -n '/^-----BEGIN PGP SIGNATURE-----$/,$p' "$signature" >"$work/signature.asc"
    gpg --batch --list-packets "$work/signature.asc" >"$work/packets" 2>/dev/null || true
    got=$(grep -o 'digest algo [0-9]*,' "$work/packets" | sort | uniq -c | xargs)
    [ "$got" = "$(wc -w <<<"$signers") digest algo 10," ] ||
      die "${signature##*/}: not each signature over SHA-512: $(cat "$work/packets")"
  done

  # dnf: every .rpm, signed by the signer or a subkey of it, with its
  # checksum, and the release date.
  ids=$(gpg --batch --with-colons --show-keys "$keyring" 2>/dev/null | awk -F: -v s="$signer" '
    $1 == "pub" { id = tolower($5); pending = 1; mine = 0; next }
    $1 == "fpr" && pending { pending = 0; mine = ($10 == s); if (mine) print id; next }
    $1 == "sub" && mine { print tolower($5) }')
  [ -n "$ids" ] || die "$keyring does not hold the signer $signer"
  grep -q "<revision>$epoch</revision>" "$repo/rpm/repodata/repomd.xml" || die "repomd.xml: no revision $epoch"
  got=$(grep -o '<timestamp>[0-9]*</timestamp>' "$repo/rpm/repodata/repomd.xml" | sort -u) || true
  [ "$got" = "<timestamp>$epoch</timestamp>" ] || die "repomd.xml's timestamps are not all $epoch: $got"
  gzip -dc "$repo"/rpm/repodata/*-primary.xml.gz >"$work/primary.xml"
  for arch in $architectures; do
    f=$(fact "$arch" rpm)
    [ -n "$f" ] || continue
    sum=$(sha256 "$repo/rpm/$f")
    grep -q "pkgid=\"YES\">$sum</checksum>" "$work/primary.xml" || die "primary.xml has no $f with checksum $sum"
    got=$(rpm -qp --qf '%{RSAHEADER:pgpsig}' "$repo/rpm/$f" 2>/dev/null)
    grep -qxF -- "${got##* }" <<<"$ids" || die "the repository's $f is not signed by $signer: $got"
  done
  # The file's time, which dnf's metadata records, is the package's build time.
  got=$(grep -o '<time file="[0-9]*" build="[0-9]*"/>' "$work/primary.xml" | sed 's/<time file="\([0-9]*\)" build="\1"\/>//') ||
    die "primary.xml records no time"
  [ -z "$(tr -d '\n' <<<"$got")" ] || die "primary.xml records a file time other than the build time: $(grep '<time' "$work/primary.xml")"
  [ "$(grep -c '<package type="rpm">' "$work/primary.xml")" = "$(for a in $architectures; do fact "$a" rpm; done | grep -c .)" ] ||
    die "primary.xml lists other packages than the release's .rpm: $(grep '<location' "$work/primary.xml")"

  # The keyring package.
  f=$repo/deb/pool/main/sheetsize-archive-keyring_${version}_all.deb
  need "$f"
  [ "$(dpkg-deb -f "$f" Package Version Architecture)" = "Package: sheetsize-archive-keyring
Version: $version
Architecture: all" ] || die "${f##*/}: $(dpkg-deb -f "$f" Package Version Architecture)"
  for name in Section Priority Description; do
    want=$(control_field sheetsize-archive-keyring "$name")
    got=$(dpkg-deb -f "$f" "$name")
    [ "$got" = "$want" ] || die "${f##*/}: $name: \"$got\", not packaging/control's \"$want\""
  done
  dpkg-deb --fsys-tarfile "$f" >"$work/keyring.tar"
  # The .sources file's path, a link to the keys under OpenPGP's own extension.
  has '^l[^ ]* root/root .* \./usr/share/keyrings/sheetsize-archive-keyring\.gpg -> sheetsize-archive-keyring\.pgp$' \
    "$(tar -tvf "$work/keyring.tar")" || die "${f##*/} has no /usr/share/keyrings/sheetsize-archive-keyring.gpg that links to its .pgp"
  tar -xOf "$work/keyring.tar" ./usr/share/keyrings/sheetsize-archive-keyring.pgp >"$work/packaged" ||
    die "${f##*/} has no /usr/share/keyrings/sheetsize-archive-keyring.pgp"
  cmp -s "$work/packaged" "$keyring" || die "${f##*/} holds other keys than $keyring"
}

# The release's own keys, from the caller's GnuPG home; its repository is
# checked last, so that a fault shows first as the release's steps make it
# here, with the same message on a signed release as on an unsigned one.
if [ -n "$signing_key" ]; then
  # The signing keys' fingerprints (the first may be named otherwise), and
  # the next keys as they were named.
  own_signers=
  for k in $signing_keys; do
    # gpg fails on a key that it lacks, which the message below names.
    fpr=$(gpg --batch --with-colons --list-keys "$k" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }') || fpr=
    [ -n "$fpr" ] || die "no public key $k in ${GNUPGHOME:-~/.gnupg}, which signed the release"
    own_signers="$own_signers $fpr"
  done
fi

gnupg_home
a=$(new_key 'sheetsize check A <a@example.invalid>' rsa3072)
b=$(new_key 'sheetsize check B <b@example.invalid>' rsa3072)
c=$(new_key 'sheetsize check C <c@example.invalid>' rsa3072)
# A next key is shipped, not used: its secret key may be kept elsewhere.
gpg --batch --yes --delete-secret-keys "$c" 2>"$work/delete.log" ||
  die "gpg cannot delete a secret key: $(cat "$work/delete.log")"
url=https://repository.example.invalid/sheetsize
packages=()
for f in $files; do
  case $f in *.deb | *.rpm) packages+=("$(as_made "$f")") ;; esac
done
# Ten hours west of UTC, whatever the caller's zone, so that a date in
# local time shows here alike on every machine.
[ "$(TZ=WEST+10 date +%z)" = -1000 ] || die "date ignores TZ=WEST+10"
# shellcheck disable=SC2030 # this step's alone
(unset SOURCE_DATE_EPOCH && export TZ=WEST+10 && make_repository "$work/repository" "$version" "$url" "$a $b" "$c" "${packages[@]}")
check_repository "$work/repository" "$url" "$release_epoch" "$a $b" "$a" "$b" "$c"
echo "made by the release's steps with throwaway keys A and B, C next: $(find "$work/repository" -type f | wc -l) files, all as they should be"

# The same files, but the signatures, from a tree on another kind of file
# system, whose folders have other sizes: /dev/shm, a tmpfs; made under a
# time zone 14 hours east of UTC (given as POSIX TZ rules, which need no
# zone files) and under umask 077, and still readable by all, 755 and 644,
# for a web server that runs as another user.
shm=$(mktemp -d /dev/shm/sheetsize-check.XXXXXX)
at_exit="$at_exit; rm -rf '$shm'"
kinds="$(stat -f -c %T "$work") $(stat -f -c %T "$shm")"
[ "${kinds% *}" != "${kinds#* }" ] || die "$work and $shm are both $kinds: no second kind of file system to make the repository on"
(cd "$work/repository" && find deb/pool rpm -maxdepth 3 \( -name 'sheetsize_*.deb' -o -name '*.rpm' \) -printf "$PWD/%p\n") >"$work/signed"
mapfile -t signed_packages <"$work/signed"
[ "$(TZ=EAST-14 date +%z)" = +1400 ] || die "date ignores TZ=EAST-14"
# shellcheck disable=SC2031 # this step's alone
(unset SOURCE_DATE_EPOCH && umask 077 && export TZ=EAST-14 && publish_repository "$shm/repository" "$version" "$url" "$a $b" "$c" "${signed_packages[@]}")
(cd "$work/repository" && find . -type f ! -name InRelease ! -name Release.gpg ! -name repomd.xml.asc | LC_ALL=C sort) >"$work/files"
[ "$(wc -l <"$work/files")" -gt "${#signed_packages[@]}" ] || die "the repository holds no more than its packages: $(cat "$work/files")"
while read -r f; do
  cmp -s "$work/repository/$f" "$shm/repository/$f" ||
    die "$f differs when the repository is made on ${kinds#* } rather than ${kinds% *}, at UTC+14 and under umask 077"
done <"$work/files"
modes=$(cd "$shm/repository" && find . \( \( -type d ! -perm 755 \) -o \( -type f ! -perm 644 \) \) -printf '%m %p\n')
[ -z "$modes" ] || die "made under umask 077, the repository has other modes than 755 and 644: $modes"
echo "made on ${kinds#* } rather than ${kinds% *}, at UTC+14 and under umask 077: the same $(wc -l <"$work/files") files, the signatures aside, all 755 or 644"

# The URL with final slashes, two, a slip past the one that a folder's is
# often written with: the same files, the signatures aside. The step drops
# every final slash, not one alone, since any kept makes URL//deb, another
# path to a server that keeps empty segments; and the check, handed URL/,
# judges the repository of URL as it does handed URL.
(cd "$work/repository" && find . -type f | LC_ALL=C sort) >"$work/all-files"
here=$work/repository-for-two-slashes
(unset SOURCE_DATE_EPOCH && TZ=WEST+10 publish_repository "$here" "$version" "$url//" "$a $b" "$c" "${signed_packages[@]}")
(cd "$here" && find . -type f | LC_ALL=C sort) >"$work/slashed-files"
cmp -s "$work/all-files" "$work/slashed-files" ||
  die "made for $url//, the repository has other files than for $url: $(LC_ALL=C comm -3 "$work/all-files" "$work/slashed-files" | xargs)"
while read -r f; do
  cmp -s "$work/repository/$f" "$here/$f" ||
    die "$f differs when the repository is made for $url// rather than $url: $(awk 'NR == FNR { a[FNR] = $0; next } $0 != a[FNR] { print; exit }' "$work/repository/$f" "$here/$f")"
done <"$work/files"
check_repository "$work/repository" "$url/" "$release_epoch" "$a $b" "$a" "$b" "$c"
echo "made for $url//: the same $(wc -l <"$work/files") files as for $url, the signatures aside; and judged handed $url/ as handed $url"
# Nor does the check, handed URL/, pass a .sources and a .repo of URL//:
# they are read before anything else of the repository's but its keys.
doubled=$work/doubled-slash
mkdir "$doubled"
cp "$work/repository"/sheetsize* "$doubled/"
sed -i "s#^\(URIs: \|baseurl=\|gpgkey=\)$url/#\1$url//#" "$doubled/sheetsize.sources" "$doubled/sheetsize.repo"
! (check_repository "$doubled" "$url/" "$release_epoch" "$a $b" "$a" "$b" "$c") 2>"$work/doubled.log" ||
  die "handed $url/, the check passes a repository of $url//deb"
grep -qxF "sheetsize.sources: has \"URIs: $url//deb\", not \"URIs: $url/deb\"" "$work/doubled.log" ||
  die "handed $url/, the check fails a repository of $url//deb for another reason: $(cat "$work/doubled.log")"
echo "handed $url/, the check fails a repository of $url//deb: $(cat "$work/doubled.log")"

# A further key that expires within two years of the release time still
# signs, and the step says so: it is the key being retired. Dated now where
# the release lies further back, since gpg makes no key that has expired.
when=$release_epoch
[ "$when" -ge "$(date +%s)" ] || when=$(date +%s)
soon=$(new_key 'sheetsize check soon <soon@example.invalid>' rsa3072 1y)
(export SOURCE_DATE_EPOCH=$when && publish_repository "$work/with-a-further-key-that-expires-soon" "$version" "$url" \
  "$a $soon" '' "$out/$(fact "${architectures%% *}" deb)")
grep -q "$soon signs beside the release's key until then" "$work/repository.log" ||
  die "a further key that expires within a year signed without a word: $(cat "$work/repository.log")"
echo "signed by a further key that expires within two years, which it names: $(sed -n 1p "$work/repository.log")"

report=$(lintian_report "$work/repository/deb/pool/main/sheetsize-archive-keyring_${version}_all.deb")
[ -z "$report" ] || die "lintian reports on sheetsize-archive-keyring: $report"
echo "sheetsize-archive-keyring_${version}_all.deb is lintian-clean"

# Refused, and no repository made: one dated tomorrow, which apt would
# refuse; a signing key too weak; a next key too weak to sign, one that
# gpg does not have, which its export would leave out without a word, and
# the signing key again, which would ship one key fewer than named; a
# further signing key that is too weak, of RSA 2048 or of DSA 3072, one
# that had expired by the release date, one revoked, one that is no
# fingerprint (not hex, or an id), one named twice, as a further key or as
# a next key too, by its fingerprint in either case or its id, and a name
# that matches two keys; and none at all. Each row: its name, SOURCE_DATE_EPOCH, the
# signing keys (separated by commas, or -), the next keys (or -) and the
# message.
weak=$(new_key 'sheetsize check weak <weak@example.invalid>' rsa2048)
dsa=$(new_key 'sheetsize check DSA <dsa@example.invalid>' dsa3072)
# A year long, made three years before the release date.
made=$(date -u -d "@$((release_epoch - 3 * 365 * 86400))" +%Y%m%dT%H%M%S)
gpg --batch --passphrase '' --faked-system-time "$made" --quick-gen-key 'sheetsize check expired <expired@example.invalid>' \
  rsa3072 sign 1y 2>"$work/keygen.log" || die "gpg cannot make a key: $(cat "$work/keygen.log")"
expired=$(gpg --batch --with-colons --list-keys expired@example.invalid 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
# gpg keeps each new key's revocation, disarmed by a colon, beside the keys.
revoked=$(new_key 'sheetsize check revoked <revoked@example.invalid>' rsa3072)
# Two keys that one name matches, as gpg matches a user id's part.
for twin in one two; do new_key "sheetsize check $twin <$twin@twin.example.invalid>" rsa3072 >/dev/null; done
sed 's/^:-----/-----/' "$GNUPGHOME/openpgp-revocs.d/$revoked.rev" | gpg --batch --import 2>"$work/revoke.log" ||
  die "gpg cannot revoke a key: $(cat "$work/revoke.log")"
# The step fails with MESSAGE where an earlier repository stands, which
# must not stay to be uploaded, run with PATH.
refused() { # NAME EPOCH SIGNERS NEXT PATH MESSAGE
  local name=$1 epoch=$2 signers=$3 next=$4 path=$5 message=$6 f
  mkdir -p "$work/$name/deb"
  ! PATH=$path SOURCE_DATE_EPOCH=$epoch SHEETSIZE_SIGNING_KEY=$signers SHEETSIZE_NEXT_KEYS=$next \
    sh "$source_dir/packaging/make-repository.sh" "$work/$name" "$version" "$release_epoch" "$url" "$maintainer" \
    "$keyring_doc" "$out/$(fact "${architectures%% *}" deb)" 2>"$work/$name.log" || die "make-repository.sh made the $name repository"
  grep -qF -- "$message" "$work/$name.log" || die "the $name repository was refused for another reason: $(cat "$work/$name.log")"
  for f in "$work/$name" "$work/$name.new"; do
    [ ! -e "$f" ] || die "the refused $name repository left $f"
  done
  echo "refused: the $name repository: $(sed -n 1p "$work/$name.log")"
}
# Each tool that the step needs, missing, and the Debian package that has it.
for tool in apt-ftparchive:apt-utils createrepo_c:createrepo-c gpg:gpg dpkg-deb:dpkg xz:xz-utils rpm:rpm; do
  refused "without-${tool%%:*}" "$release_epoch" "$a" '' "$(path_without "${tool%%:*}")" \
    "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done
# A gpg that exports and lists the keys but cannot sign, as when its agent
# times out.
mkdir "$work/failing-gpg"
printf '#!/bin/sh
case " $* " in *" --clearsign "* | *" --detach-sign "*) echo "gpg: signing failed: Timeout" >&2; exit 2 ;; esac
exec %s "$@"
' "$(command -v gpg)" >"$work/failing-gpg/gpg"
chmod 755 "$work/failing-gpg/gpg"
refused gpg-cannot-sign "$release_epoch" "$a" '' "$work/failing-gpg:$PATH" "gpg cannot sign with $a"
# An apt-ftparchive that cannot index the pool, as on a full disk.
mkdir "$work/failing-ftparchive"
printf '#!/bin/sh
case " $* " in *" packages "*) echo "E: write error on the index" >&2; exit 100 ;; esac
exec %s "$@"
' "$(command -v apt-ftparchive)" >"$work/failing-ftparchive/apt-ftparchive"
chmod 755 "$work/failing-ftparchive/apt-ftparchive"
refused ftparchive-cannot-index "$release_epoch" "$a" '' "$work/failing-ftparchive:$PATH" \
  "apt-ftparchive packages: E: write error on the index"
while read -r name epoch signers next message; do
  [ "$signers" != - ] || signers=
  [ "$next" != - ] || next=
  refused "$name" "$epoch" "${signers//,/ }" "$next" "$PATH" "$message"
done <<EOF
dated-tomorrow $(($(date +%s) + 86400)) $a - lies in the future
with-a-weak-signing-key $release_epoch $weak - not RSA of 3072 bits or more: ${weak: -16} (2048 bits
with-a-weak-next-key $release_epoch $a $weak not RSA of 3072 bits or more: ${weak: -16} (2048 bits
with-an-unknown-next-key $release_epoch $a ${a//?/0} no public key
with-the-signing-key-as-next $release_epoch $a $a $a is named twice among $a $a
with-a-weak-further-key $release_epoch $a,$weak - not RSA of 3072 bits or more: ${weak: -16} (2048 bits
with-a-dsa-further-key $release_epoch $a,$dsa - not RSA of 3072 bits or more: ${dsa: -16} (3072 bits, algorithm 17)
with-an-expired-further-key $release_epoch $a,$expired - $expired has expired by the release date
with-a-revoked-further-key $release_epoch $a,$revoked - $revoked is revoked
with-a-further-key-not-hex $release_epoch $a,${b//?/G} - SHEETSIZE_SIGNING_KEY: ${b//?/G} is not a fingerprint
with-a-further-key-by-its-id $release_epoch $a,${b: -16} - SHEETSIZE_SIGNING_KEY: ${b: -16} is not a fingerprint
with-the-signing-key-as-further $release_epoch $a,$a - $a is named twice among $a $a
with-the-signing-key-by-its-id-as-further $release_epoch ${a: -16},$a - $a is named twice among ${a: -16} $a
with-a-further-key-named-twice $release_epoch $a,$b,$b - $b is named twice among $a $b $b
with-a-further-key-as-next $release_epoch $a,$b $b $b is named twice among $a $b $b
with-a-further-key-in-lower-case-as-next $release_epoch $a,$b ${b,,} $b is named twice among $a $b ${b,,}
with-a-name-of-two-keys $release_epoch twin.example.invalid - twin.example.invalid names 2 keys
unsigned $release_epoch - - SHEETSIZE_SIGNING_KEY is not set: an unsigned release has no repository
EOF

# Handed no FILE, it says how it is called, and makes nothing.
! SHEETSIZE_SIGNING_KEY=$a sh "$source_dir/packaging/make-repository.sh" "$work/usage" "$version" "$release_epoch" "$url" \
  "$maintainer" "$keyring_doc" 2>"$work/usage.log" || die "make-repository.sh made a repository of no FILE"
grep -qF "usage: make-repository.sh" "$work/usage.log" ||
  die "handed no FILE, make-repository.sh does not give its usage: $(cat "$work/usage.log")"
[ ! -e "$work/usage" ] || die "handed no FILE, make-repository.sh left $work/usage"

# Handed a DECISION that is no release, as WHAT, it removes an earlier
# repository, makes none, and says the decision's why.
not_released() { # WHAT DECISION
  local repo f
  repo=$(mktemp -d "$work/decided.XXXXXX")
  mkdir "$repo/deb"
  echo "$2" >"$repo.decision"
  SHEETSIZE_SIGNING_KEY=$a sh "$source_dir/packaging/make-repository.sh" --decision "$repo.decision" "$repo" "$version" \
    "$release_epoch" "$url" "$maintainer" "$keyring_doc" "$out/$(fact "${architectures%% *}" deb)" 2>"$repo.log" ||
    die "$1, make-repository.sh fails: $(cat "$repo.log")"
  for f in "$repo" "$repo.new"; do
    [ ! -e "$f" ] || die "$1, make-repository.sh left $f"
  done
  grep -qxF "make-repository.sh: ${2#* }" "$repo.log" || die "$1, make-repository.sh does not say why: $(cat "$repo.log")"
  echo "$1: $(cat "$repo.log")"
}
not_released "held back" "held not a release: the files that make it differ from HEAD: packaging/make-repository.sh"
not_released "for a partial set" "partial not a release: it leaves out every architecture but one"

# Copies of the repository made above, each spoiled with a fault that the
# step does not make, which the check must name: those that no mistake of
# the step's shows. Where the fault lies behind an index or a signature,
# those are made again, so that the fault is what fails.
resign() { # REPO
  local dist=$1/deb/dists/stable
  gpg --batch --yes --digest-algo SHA512 -u "$a" -u "$b" --clearsign --output "$dist/InRelease" "$dist/Release"
  gpg --batch --yes --digest-algo SHA512 -u "$a" -u "$b" --armor --detach-sign --output "$dist/Release.gpg" "$dist/Release"
}
# Release's sum and size of each index PATH as it now stands, its by-hash copy, and the signatures.
resum() { # REPO PATH...
  local dist=$1/deb/dists/stable p sum
  for p in "${@:2}"; do
    sum=$(sha256 "$dist/$p")
    sed -i "s|^ [0-9a-f]\{64\} *[0-9]* $p\$| $sum $(wc -c <"$dist/$p") $p|" "$dist/Release"
    cp "$dist/$p" "$(dirname "$dist/$p")/by-hash/SHA256/$sum"
  done
  resign "$1"
}
# Each Packages with the pool's sums and sizes as they now stand, and Release of those.
reindex() { # REPO
  local arch p path paths=()
  for arch in $architectures; do
    p=$1/deb/dists/stable/main/binary-$arch/Packages
    while read -r path; do
      sed -i "\\|^Filename: $path\$|,/^\$/{s/^Size: .*/Size: $(wc -c <"$1/deb/$path")/;s/^SHA256: .*/SHA256: $(sha256 "$1/deb/$path")/}" "$p"
    done < <(sed -n 's/^Filename: //p' "$p")
    gzip -9nc "$p" >"$p.gz" && xz -T1 -c "$p" >"$p.xz"
    paths+=("main/binary-$arch/Packages" "main/binary-$arch/Packages.gz" "main/binary-$arch/Packages.xz")
  done
  resum "$1" "${paths[@]}"
}
# The keyring package, its control fields or files changed by COMMAND, run in its tree.
keyring_package_changed() { # COMMAND...
  local deb=deb/pool/main/sheetsize-archive-keyring_${version}_all.deb
  (umask 022 && dpkg-deb -R "$deb" tree && cd tree && "$@")
  dpkg-deb --root-owner-group -b tree "$deb" >/dev/null
  rm -r tree
  reindex .
}
first_arch=${architectures%% *}
first_packages=deb/dists/stable/main/binary-$first_arch/Packages
first_rpm=
for arch in $architectures; do first_rpm=${first_rpm:-$(fact "$arch" rpm)}; done
# shellcheck disable=SC2317 # called by name, from the table
{
  keybox() { rm sheetsize-archive-keyring.gpg && gpg --batch --trust-model always --no-default-keyring --keyring "$PWD/sheetsize-archive-keyring.gpg" --import sheetsize-archive-keyring.asc; }
  key_missing() { gpg --batch --export "$a" "$b" >sheetsize-archive-keyring.gpg; }
  armored_key_missing() { gpg --batch --armor --export "$a" "$b" >sheetsize-archive-keyring.asc; }
  index_unlisted() { sed -i '0,/^ [0-9a-f]\{64\} .*\/Packages\.xz$/{//d}' deb/dists/stable/Release; }
  gz_of_nothing() { gzip -9n </dev/null >"$first_packages.gz" && resum . "${first_packages#deb/dists/stable/}.gz"; }
  packages_with_sha1() { sed -i 's/^SHA256: .*/&\nSHA1: 0/' "$first_packages" && reindex .; }
  pool_damaged() { printf x >>"deb/pool/main/sheetsize-archive-keyring_${version}_all.deb"; }
  pool_package_other() { printf x >>"deb/pool/main/$(fact "$first_arch" deb)" && reindex .; }
  inrelease_changed() { sed -i 's/^Suite: stable$/Suite: unstable/' deb/dists/stable/InRelease; }
  release_signature_of_other() { cp rpm/repodata/repomd.xml.asc deb/dists/stable/Release.gpg; }
  repomd_timestamp() {
    sed -i '0,/<timestamp>[0-9]*</s//<timestamp>1</' rpm/repodata/repomd.xml
    gpg --batch --yes --digest-algo SHA512 -u "$a" -u "$b" --armor --detach-sign --output rpm/repodata/repomd.xml.asc rpm/repodata/repomd.xml
  }
  # The metadata gunzipped, changed by the sed SCRIPT, and gzipped again.
  primary() { # SCRIPT
    local f
    f=$(echo rpm/repodata/*-primary.xml.gz)
    gzip -dc "$f" | sed "$1" | gzip -9n >"$f.new" && mv "$f.new" "$f"
  }
  rpm_unsigned() {
    local sum
    sum=$(sha256 "rpm/$first_rpm")
    cp "$(as_made "$first_rpm")" "rpm/$first_rpm"
    primary "s/>$sum</>$(sha256 "rpm/$first_rpm")</"
  }
  primary_without_times() { primary 's/<time file="[0-9]*" build="[0-9]*"\/>//'; }
  primary_with_another_package() { primary 's|</metadata>|<package type="rpm"><location href="sheetsize-0.9.0-1.noarch.rpm"/></package>&|'; }
  keyring_package_of_another_version() { keyring_package_changed sed -i 's/^Version: .*/Version: 0.0.1/' DEBIAN/control; }
  keyring_package_without_keys() { keyring_package_changed rm usr/share/keyrings/sheetsize-archive-keyring.pgp; }
  # shellcheck disable=SC2016 # the repacking shell's argument
  keyring_package_of_other_keys() { keyring_package_changed sh -c 'gpg --batch --export "$1" >usr/share/keyrings/sheetsize-archive-keyring.pgp' sh "$a"; }
}
if ! step_mutant "the judge's spoiled repositories"; then
  while IFS='|' read -r spoil message; do
    copy=$work/spoiled-$spoil
    cp -r "$work/repository" "$copy"
    (cd "$copy" && "$spoil") >"$copy.spoil.log" 2>&1 || die "the repository could not be spoiled ($spoil): $(cat "$copy.spoil.log")"
    ! (check_repository "$copy" "$url" "$release_epoch" "$a $b" "$a" "$b" "$c") 2>"$copy.log" ||
      die "the check passes the repository spoiled with $spoil"
    grep -qF -- "$message" "$copy.log" || die "the check fails the repository spoiled with $spoil, but without \"$message\": $(cat "$copy.log")"
    echo "spoiled with $spoil: $(sed -n 1p "$copy.log" | cut -c 1-200)"
  done <<EOF
keybox|sheetsize-archive-keyring.gpg is a keybox
key_missing|sheetsize-archive-keyring.gpg holds the keys
armored_key_missing|sheetsize-archive-keyring.asc holds other keys than
index_unlisted|Release lists $((3 * $(wc -w <<<"$architectures") - 1)) indexes, not Packages, .gz and .xz for each architecture
gz_of_nothing|$first_arch: Packages.gz is not Packages
packages_with_sha1|$first_arch: Packages has SHA1:, not SHA256 alone
pool_damaged|: pool/main/sheetsize-archive-keyring_${version}_all.deb is not what Packages says
pool_package_other|the pool's $(fact "$first_arch" deb) is not the release's
inrelease_changed|InRelease does not verify against the keyring
release_signature_of_other|Release.gpg does not verify against the keyring
repomd_timestamp|repomd.xml's timestamps are not all $release_epoch
rpm_unsigned|the repository's $first_rpm is not signed by $a
primary_without_times|primary.xml records no time
primary_with_another_package|primary.xml lists other packages than the release's .rpm
keyring_package_of_another_version|sheetsize-archive-keyring_${version}_all.deb: Package: sheetsize-archive-keyring
keyring_package_without_keys|sheetsize-archive-keyring_${version}_all.deb has no /usr/share/keyrings/sheetsize-archive-keyring.pgp
keyring_package_of_other_keys|sheetsize-archive-keyring_${version}_all.deb holds other keys than
EOF
fi

if [ -n "$signing_key" ]; then
  # shellcheck disable=SC2086 # lists of fingerprints
  check_repository "$repository" "$repository_url" "$(cat "$inputs/epoch")" "$(xargs <<<"$own_signers")" $own_signers $next_keys
  echo "the release's own repository, signed with $signing_keys, is as it should be"
fi
