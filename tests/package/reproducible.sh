#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release is its commit: a clean clone of that commit, at another path,
# under another umask, in another time zone and built at another time with the release's own
# settings (architectures, maintainer, mirrors, and SOURCE_DATE_EPOCH only
# where the release had one), gives every release file again, byte for byte. The clone's build is
# signed, with the release's key or else a throwaway one that names a
# second as next, and so makes the repository too: each .rpm is compared
# without its signature header (packaging/rpm-unsigned-part.sh), the
# checksums without their .rpm lines, and the signature and key are left
# aside. Its repository is compared with a signed release's own, or else
# with the one that the same key makes of the release here, through the
# release's last steps (signing copies, make-repository.sh): every file the same but what the signing time
# changes, the signatures (InRelease, whose signed text must be Release,
# Release.gpg, repomd.xml.asc: each must verify with the keyring), the
# signed .rpm and, in the dnf metadata, the fields that record the .rpm
# files' checksums, sizes and header ranges, and the metadata files' own
# sums and names. In that clone, a second build with nothing changed
# rewrites no release file nor the repository, nor does one with an
# uncommitted change, which it names; one with changes to CMakeLists.txt,
# CMakePresets.json, cmake/ and packaging/, and a new file, untracked, in
# packaging/, names each and makes no checksums, record or repository
# until they are undone; each time stamp is the release time, and a build
# with SOURCE_DATE_EPOCH set stamps that instead. Last, the clone makes a
# second commit and its next release in the same build tree, as the block
# at the end of this script says.
# First, configuring the clone in build trees of its own, with throwaway
# keys, warns: of a set of architectures that leaves some out, and of a
# signing key there, which signs nothing; of the placeholder URL and
# maintainer, where they are; of a further key that expires within two
# years; of a work tree that differs from HEAD, and of the files that hold
# the release back, and the key again. It refuses a further key that is
# too weak, and a release time in the future, having said the rest; a next
# key too weak and a release key that expires within two years. The
# build's first step refuses a SOURCE_DATE_EPOCH to come, and a key that
# configuring took but that is gone by then. A build held back is no
# release, and fails the check.
# With --compare-with, the release files are compared with those of DIR
# alone, a rebuild made elsewhere, and nothing is built.
# A file that differs is named with what in it differs: member and field.
# Usage: reproducible.sh FACTS [--compare-with DIR]
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
. "$(dirname "$0")/differences.sh"
load_facts "$1"
load_decision
compare_with='' signed=''
[ "${2-}" != --compare-with ] || compare_with=$3
[ -z "$signing_key" ] || signed=yes
if [ -z "$compare_with" ] && ! is_checkout "$source_dir"; then
  echo "$source_dir is no git checkout: nothing to clone"
  exit 77
fi
commit=$(cat "$inputs/commit")
built_epoch=$(cat "$inputs/epoch")
# shellcheck disable=SC2086 # a list of file names
set -- $files
[ "$decided" != release ] || set -- "$@" "$checksums"

unsigned_part() { # DIR FILE
  (cd "$1" && sh "$source_dir/packaging/rpm-unsigned-part.sh" "$2")
}
# Each FILE of the release against DIR's, as said above.
same_as() { # DIR FILE...
  local dir=$1 f was now
  shift
  for f; do
    [ -f "$dir/$f" ] || die "$f: not made again from $commit"
    if [ -n "$signed" ] && [ "$f" = "$checksums" ]; then
      # Assigned first, so that a failing grep cannot pass as two empty lists.
      was=$(grep -v '\.rpm$' "$out/$f")
      now=$(grep -v '\.rpm$' "$dir/$f")
      [ "$was" = "$now" ] || die "$f differs from the rebuild's, .rpm lines left aside: $(diff <(echo "$was") <(echo "$now"))"
    elif [ -n "$signed" ] && [ "${f%.rpm}" != "$f" ]; then
      was=$(unsigned_part "$out" "$f")
      now=$(unsigned_part "$dir" "$f")
      [ "$was" = "$now" ] ||
        die "$f differs from the rebuild's in more than its signature"$'\n'"$(differences --unsigned "$f" "$out/$f" "$dir/$f")"
    else
      cmp -s "$out/$f" "$dir/$f" ||
        die "$f differs from the rebuild of $commit: $(sha256sum "$out/$f" "$dir/$f")"$'\n'"$(differences "$f" "$out/$f" "$dir/$f")"
    fi
  done
}
if [ -n "$compare_with" ]; then
  same_as "$compare_with" "$@"
  echo "$compare_with holds the release files again:" "$@"
  exit 0
fi

# The keys that sign both: the release's, or a throwaway one.
key=$signing_keys next=$next_keys
if [ -z "$signed" ] && [ "$decided" = release ]; then
  gnupg_home
  key=$(new_key 'sheetsize check A <a@example.invalid>' rsa3072)
  next=$(new_key 'sheetsize check B <b@example.invalid>' rsa3072)
  signed=yes
fi
clone=$work/elsewhere/sheetsize
rebuilt=$clone/build/package
git clone -q "$source_dir" "$clone"
git -C "$clone" checkout -q "$commit"

# Configuring, in a GnuPG home of its own: key A signs, further keys are
# one that expires within a year, and so within two years of a release
# dated tomorrow, and one of RSA 2048.
keys_home=$(mktemp -d /tmp/sheetsize-gpg.XXXXXX)
at_exit="${at_exit:+$at_exit; }GNUPGHOME='$keys_home' gpgconf --kill all; rm -rf '$keys_home'"
key_a=$(GNUPGHOME=$keys_home new_key 'sheetsize check A <a@example.invalid>' rsa3072)
key_soon=$(GNUPGHOME=$keys_home new_key 'sheetsize check soon <soon@example.invalid>' rsa3072 1y)
key_weak=$(GNUPGHOME=$keys_home new_key 'sheetsize check weak <weak@example.invalid>' rsa2048)
settings=(-DSHEETSIZE_DEBIAN_MIRROR="$debian_mirror" -DSHEETSIZE_OLDEST_MIRROR="$oldest_mirror")
named=(-DSHEETSIZE_REPOSITORY_URL=https://repository.example.invalid/sheetsize -DSHEETSIZE_MAINTAINER='sheetsize check <check@example.invalid>')
# Configures the clone with OPTION... (the whole table where they name no
# architectures) into a build tree of its own, its output in LOG with
# CMake's wrapped lines joined, one blank between words; fails where
# configuring fails.
configure_clone() { # LOG OPTION...
  local log=$1 dir rc=0
  shift
  dir=$(mktemp -d "$work/configure.XXXXXX")
  (cd "$clone" && GNUPGHOME=$keys_home cmake --preset package -B "$dir" -DSHEETSIZE_RELEASE_ARCHITECTURES= "${settings[@]}" "$@") \
    >"$log.raw" 2>&1 || rc=$?
  # CMake puts two blanks after a full stop, too.
  awk '{ sub(/^  /, ""); printf "%s ", $0 }' "$log.raw" | tr -s ' ' >"$log"
  return "$rc"
}
# Whether configuring gave, as a warning or an error, each MESSAGE.
tells() { # LOG MESSAGE...
  local log=$1 m
  shift
  for m; do
    grep -qF -- "(message): $m" "$log" || die "configuring does not say \"$m\": $(cat "$log.raw")"
  done
}
tells_not() { # LOG MESSAGE...
  local log=$1 m
  shift
  for m; do
    ! grep -qF -- "$m" "$log" || die "configuring says \"$m\", and should not: $(cat "$log.raw")"
  done
}
configure_clone "$work/partial.log" -DSHEETSIZE_RELEASE_ARCHITECTURES="${architectures%% *}" -DSHEETSIZE_SIGNING_KEY="$key_a" ||
  die "configuring ${architectures%% *} alone failed: $(cat "$work/partial.log.raw")"
tells "$work/partial.log" "release-decision.sh: not a release: it leaves out " \
  "release-decision.sh: SHEETSIZE_SIGNING_KEY is set, but only a release is signed"
# A change to the program, which makes it print "210 x 297".
change_program() {
  sed -i 's/"%d %d\\n"/"%d x %d\\n"/' "$clone/src/main.cpp"
  ! git -C "$clone" diff --quiet || die "src/main.cpp: the edit that the check makes did not take"
}
change_program
configure_clone "$work/placeholders.log" -DSHEETSIZE_SIGNING_KEY="$key_a" ||
  die "configuring with the placeholders failed: $(cat "$work/placeholders.log.raw")"
tells "$work/placeholders.log" "SHEETSIZE_REPOSITORY_URL is the placeholder $repository_placeholder" \
  "SHEETSIZE_MAINTAINER is the placeholder " \
  "release-decision.sh: the work tree differs from HEAD ($commit) in: src/main.cpp; the release is made from HEAD"
tells_not "$work/placeholders.log" "not a release" "lies in the future"
git -C "$clone" checkout -q src/main.cpp
! configure_clone "$work/weak.log" -DSHEETSIZE_SIGNING_KEY="$key_a $key_weak" "${named[@]}" ||
  die "configuring with a further key of RSA 2048 passed: $(cat "$work/weak.log.raw")"
tells "$work/weak.log" "check-key.sh: $key_weak signs with a key that is not RSA of 3072 bits or more"
tells_not "$work/weak.log" "is the placeholder"
# An entry dated the day after the release and now, not committed, whose
# further key expires within two years of it.
after=$(date +%s)
[ "$after" -ge "$release_epoch" ] || after=$release_epoch
day=$(date -u -d "@$((after + 86400))" +%Y-%m-%d)
{ printf 'sheetsize %s (%s)\n\n  * A release to come.\n\n' "${version%.*}.$((${version##*.} + 1))" "$day" &&
  cat "$clone/packaging/changelog"; } >"$work/changelog"
cp "$work/changelog" "$clone/packaging/changelog"
! configure_clone "$work/future.log" -DSHEETSIZE_SIGNING_KEY="$key_a $key_soon" "${named[@]}" ||
  die "configuring a release of a time to come passed: $(cat "$work/future.log.raw")"
tells "$work/future.log" "The release time $day 00:00 UTC, of packaging/changelog's newest entry, lies in the future" \
  "release-decision.sh: not a release: the files that make it differ from HEAD ($commit): packaging/changelog; it makes no" \
  "release-decision.sh: SHEETSIZE_SIGNING_KEY is set, but only a release is signed" "check-key.sh: ${key_soon: -16} expires on "
grep -qF "check-key.sh: $key_soon signs beside the release's key until then" "$work/future.log" ||
  die "configuring does not say that $key_soon signs until it expires: $(cat "$work/future.log.raw")"
git -C "$clone" checkout -q packaging/changelog
[ -z "$(git -C "$clone" status --porcelain)" ] || die "the clone differs from $commit: $(git -C "$clone" status --porcelain)"
# Configuring judges the next keys and the release's key as the build does.
! configure_clone "$work/weak-next.log" -DSHEETSIZE_SIGNING_KEY="$key_a" -DSHEETSIZE_NEXT_KEYS="$key_weak" "${named[@]}" ||
  die "configuring with a next key of RSA 2048 passed: $(cat "$work/weak-next.log.raw")"
tells "$work/weak-next.log" "check-key.sh: $key_weak signs with a key that is not RSA of 3072 bits or more"
! configure_clone "$work/short.log" -DSHEETSIZE_SIGNING_KEY="$key_soon" "${named[@]}" ||
  die "configuring with a release key that expires within a year passed: $(cat "$work/short.log.raw")"
tells "$work/short.log" "check-key.sh: ${key_soon: -16} expires on "
# The build's first step judges the time and the keys again, on the build's
# own date, before anything is built: a release time to come, and a key
# that configuring took and that is gone by the build.
key_gone=$(GNUPGHOME=$keys_home new_key 'sheetsize check gone <gone@example.invalid>' rsa3072)
configure_clone "$work/gone.log" -DSHEETSIZE_SIGNING_KEY="$key_gone" "${named[@]}" ||
  die "configuring with a key of RSA 3072 failed: $(cat "$work/gone.log.raw")"
gone_dir=$(sed -n 's/^-- Build files have been written to: //p' "$work/gone.log.raw")
[ -d "$gone_dir" ] || die "configuring does not say where it wrote the build: $(cat "$work/gone.log.raw")"
inputs_step() { # LOG [VARIABLE=VALUE...]
  local log=$1
  shift
  ! (cd "$clone" && env GNUPGHOME="$keys_home" "$@" cmake --build "$gone_dir" --target release_inputs) >"$log" 2>&1
}
inputs_step "$work/future-build.log" SOURCE_DATE_EPOCH=$(($(date +%s) + 86400)) ||
  die "the build's first step took a SOURCE_DATE_EPOCH of tomorrow: $(cat "$work/future-build.log")"
grep -q "^release-inputs.sh: the release time .* lies in the future" "$work/future-build.log" ||
  die "the build's first step refused a SOURCE_DATE_EPOCH of tomorrow for another reason: $(cat "$work/future-build.log")"
GNUPGHOME=$keys_home gpg --batch --yes --delete-secret-keys "$key_gone" 2>"$work/delete.log" ||
  die "gpg cannot delete a secret key: $(cat "$work/delete.log")"
inputs_step "$work/gone-build.log" || die "the build's first step took a key that is gone: $(cat "$work/gone-build.log")"
grep -qF "check-key.sh: no secret key $key_gone" "$work/gone-build.log" ||
  die "the build's first step refused a key that is gone for another reason: $(cat "$work/gone-build.log")"
echo "judged as the build judges: a weak next key and a short release key refused at configure; a time to come and a key gone refused by the build's first step"
echo "configured in the clone: it warns of a partial set, the placeholders, a further key that expires soon and changes, and refuses a weak further key and a release time to come"
epoch_env=(-u SOURCE_DATE_EPOCH)
[ "$built_epoch" = "$release_epoch" ] || epoch_env=(SOURCE_DATE_EPOCH="$built_epoch")
# Under another umask and in another time zone too (POSIX rules, which need
# no zone files), which the release's files must not show.
other_umask=077 other_zone=EAST-14
[ "$(umask)" != 0077 ] || other_umask=022
[ "$(date +%z)" != +1400 ] || other_zone=WEST+10
(umask "$other_umask" && export TZ=$other_zone && cd "$clone" && cmake --preset package -DSHEETSIZE_RELEASE_ARCHITECTURES="${architectures// /;}" \
  -DSHEETSIZE_MAINTAINER="$maintainer" -DSHEETSIZE_DEBIAN_MIRROR="$debian_mirror" \
  -DSHEETSIZE_OLDEST_MIRROR="$oldest_mirror" -DSHEETSIZE_SIGNING_KEY="$key" -DSHEETSIZE_NEXT_KEYS="$next" \
  -DSHEETSIZE_REPOSITORY_URL="$repository_url" && env "${epoch_env[@]}" cmake --build --preset package) \
  >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log" >&2; die "the package workflow failed in the clone: its log is $work/build.log"; }

same_as "$rebuilt" "$@"
echo "the release is its commit $commit, made again under umask $other_umask at TZ=$other_zone:" "$@"

# The dnf metadata of DIR/rpm, without what the .rpm files' signatures
# change: each type's file, unpacked, without the packages' checksums,
# sizes and header ranges; repomd.xml without its files' sums, sizes and
# names, which hold a sum. It fails where a file cannot be read.
dnf_metadata() { # DIR
  local repomd=$1/rpm/repodata/repomd.xml type types file
  sed -E 's|<(checksum\|open-checksum)( [^>]*)?>[0-9a-f]*</[a-z-]*>|<\1/>|; s|<(size\|open-size)>[0-9]*<|<\1><|;
    s|(<location href="repodata/)[0-9a-f]*-|\1|' "$repomd" || return 1
  types=$(sed -n 's/.*<data type="\([a-z_]*\)">.*/\1/p' "$repomd") || return 1
  [ -n "$types" ] || return 1
  for type in $types; do
    echo "== $type"
    file=$(awk -v t="$type" '$0 ~ "<data type=\"" t "\">" { f = 1 } f && /<location/ { print; exit }' "$repomd" |
      sed 's/.*href="\([^"]*\)".*/\1/') || return 1
    gzip -dc "$1/rpm/$file" >"$work/metadata" || return 1
    sed -E 's|pkgid="[0-9a-f]*"|pkgid=""|; s|(<checksum type="sha256" pkgid="YES">)[0-9a-f]*<|\1<|;
      s|<size package="[0-9]*"|<size package=""|; s|<rpm:header-range [^>]*>|<rpm:header-range/>|' "$work/metadata" || return 1
  done
}
if [ "$decided" = release ]; then
  # A signed release's own repository, or the one that its steps make here
  # with the clone's key, dated as the release was.
  here=$repository
  if [ -z "$signing_key" ]; then
    here=$work/here
    packages=()
    for f in $files; do
      case $f in *.deb | *.rpm) packages+=("$(as_made "$f")") ;; esac
    done
    (if [ "$built_epoch" = "$release_epoch" ]; then unset SOURCE_DATE_EPOCH; else export SOURCE_DATE_EPOCH=$built_epoch; fi &&
      make_repository "$here" "$version" "$repository_url" "$key" "$next" "${packages[@]}")
  fi
  there=$rebuilt/repository
  (cd "$here" && find . -type f ! -path './rpm/repodata/*' | LC_ALL=C sort) >"$work/here.files"
  (cd "$there" && find . -type f ! -path './rpm/repodata/*' | LC_ALL=C sort) >"$work/there.files"
  diff "$work/here.files" "$work/there.files" >"$work/files.diff" || die "the two repositories hold other files: $(cat "$work/files.diff")"
  while read -r f; do
    case $f in
      */InRelease | */Release.gpg) ;;
      *.rpm)
        # Assigned first, so that a failure of the tool cannot pass as two empty lines.
        was=$(unsigned_part "$here/rpm" "${f##*/}")
        now=$(unsigned_part "$there/rpm" "${f##*/}")
        [ "$was" = "$now" ] || die "the repositories' $f differ in more than their signature"$'\n'"$(
          differences --unsigned "${f#./}" "$here/$f" "$there/$f")"
        ;;
      *) cmp -s "$here/$f" "$there/$f" ||
        die "the repositories' $f differ: $(sha256sum "$here/$f" "$there/$f")"$'\n'"$(differences "${f#./}" "$here/$f" "$there/$f")" ;;
    esac
  done <"$work/here.files"
  was=$(dnf_metadata "$here")
  now=$(dnf_metadata "$there")
  [ "$was" = "$now" ] || die "the dnf metadata differ in more than the .rpm files' sums: $(diff <(echo "$was") <(echo "$now"))"
  # The signatures, which differ, verify, and sign what they should.
  for dir in "$here" "$there"; do
    dist=$dir/deb/dists/stable keyring=$dir/sheetsize-archive-keyring.gpg
    gpgv --keyring "$keyring" --output "$work/signed-text" "$dist/InRelease" 2>"$work/gpgv.log" ||
      die "$dist/InRelease does not verify: $(cat "$work/gpgv.log")"
    cmp -s "$work/signed-text" "$dist/Release" || die "$dist/InRelease's signed text is not its Release"
    for f in "$dist/Release.gpg" "$dir/rpm/repodata/repomd.xml.asc"; do
      gpgv --keyring "$keyring" "$f" "${f%.*}" 2>"$work/gpgv.log" || die "$f does not verify: $(cat "$work/gpgv.log")"
    done
  done
  echo "the clone's repository is the same as $here," \
    "but for its signatures, which verify, and the signed .rpm: $(wc -l <"$work/here.files") files and the dnf metadata"
fi

# Builds the clone again; fails where that rewrites or removes a release file.
release_files=("$@")
rewrites_nothing() { # WHAT
  touch "$work/before"
  sleep 1
  cmake --build "$rebuilt" >"$work/again.log" 2>&1 ||
    { tail -n 30 "$work/again.log" >&2; die "a build $1 failed: its log is $work/again.log"; }
  for f in "${release_files[@]}"; do
    [ -f "$rebuilt/$f" ] || die "a build $1 removed $f: $(cat "$work/again.log")"
  done
  for f in "${release_files[@]}"; do
    [ ! "$rebuilt/$f" -nt "$work/before" ] || die "a build $1 rewrote $f: $(cat "$work/again.log")"
  done
  if [ "$decided" = release ]; then
    need "$rebuilt/repository/deb/dists/stable/InRelease"
    newer=$(find "$rebuilt/repository" -newer "$work/before" -print -quit)
    [ -z "$newer" ] || die "a build $1 made the repository again: $(cat "$work/again.log")"
  fi
  for arch in $architectures; do
    cache=$(fact "$arch" build_dir)/CMakeCache.txt
    [ ! "$clone/${cache#"$source_dir"/}" -nt "$work/before" ] || die "a build $1 configured $arch again"
  done
}
rewrites_nothing "with nothing changed"
echo "built again with nothing changed: $(tail -n 1 "$work/again.log")"
commit_clone() { git -C "$clone" -c user.name=sheetsize -c user.email=check@example.invalid commit -qam "$1"; } # MESSAGE
# Uncommitted, it stays out.
change_program
rewrites_nothing "with src/main.cpp changed and not committed"
grep -q 'differs from HEAD.* in: src/main\.cpp;' "$work/again.log" ||
  die "a build with src/main.cpp changed does not name it: $(cat "$work/again.log")"
git -C "$clone" checkout -q src/main.cpp
echo "built again with src/main.cpp changed: no release file rewritten, and it says: $(grep -o 'the work tree differs.*' "$work/again.log")"
# A change to what makes the release, which this build reads from the work
# tree, holds it back until it is committed: one in each of the places
# that the build reads, each of which the build must name, since the files
# that it names are what holds it (a blank line keeps CMakePresets.json
# JSON); and a new file there, untracked, which git status leaves out
# unless asked.
if [ "$decided" = release ]; then
  tracked=(CMakeLists.txt CMakePresets.json cmake/architectures.cmake packaging/sum-and-sign.sh) new=packaging/notes.txt
  held=("${tracked[@]}" "$new")
  [ ! -e "$clone/$new" ] || die "the clone has $new already: it cannot stand for a new file"
  for path in "${held[@]}"; do
    line='# an uncommitted line'
    [ "$path" != CMakePresets.json ] || line=
    echo "$line" >>"$clone/$path"
  done
  cmake --build "$rebuilt" >"$work/held.log" 2>&1 || { cat "$work/held.log" >&2; die "the build with ${held[*]} changed failed"; }
  for f in "$checksums" "$record" repository; do
    [ ! -e "$rebuilt/$f" ] || die "a build with ${held[*]} changed and not committed left $f"
  done
  said=$(grep -o -m 1 'release-decision.sh: not a release: the files that make it differ from HEAD .*; it makes no' "$work/held.log") ||
    die "a build with ${held[*]} changed does not say that it is held: $(cat "$work/held.log")"
  for path in "${held[@]}"; do
    [[ " ${said#*): } " == *" $path "* || " ${said#*): } " == *" $path; "* ]] ||
      die "a build with $path changed and not committed does not name it, and so would make a release: $said"
  done
  git -C "$clone" checkout -q "${tracked[@]}"
  rm "$clone/$new"
  cmake --build "$rebuilt" >"$work/held.log" 2>&1 || { cat "$work/held.log" >&2; die "the build after the changes were undone failed"; }
  same_as "$rebuilt" "$checksums" "$record"
  [ -f "$rebuilt/repository/deb/dists/stable/InRelease" ] || die "the build after the changes were undone made no repository"
  echo "built with ${tracked[*]} changed and $new new: held, each named, no $checksums, $record or repository until they were undone"
fi

# Every time stamp in a release file, one per line.
stamps() { # FILE
  case $1 in
    *.tar.gz) tar -tzv --utc --full-time -f "$1" | awk '{ print $4 " " $5 }' ;;
    *.deb) dpkg-deb --fsys-tarfile "$1" >"$work/fsys.tar" &&
      tar -tv --utc --full-time -f "$work/fsys.tar" | awk '{ print $4 " " $5 }' ;;
    *.rpm) rpm -qp --qf '%{BUILDTIME}\n[%{FILEMTIMES}\n]' "$1" 2>/dev/null | sed 's/^/@/' ;;
  esac
}
check_stamps() { # EPOCH
  local want_day f stamp
  want_day=$(date -u -d "@$1" '+%Y-%m-%d %H:%M:%S')
  for f in "${release_files[@]}"; do
    stamps "$rebuilt/$f" >"$work/stamps" || die "cannot read the time stamps of $f"
    sort -u "$work/stamps" >"$work/stamps.sorted"
    while read -r stamp; do
      case $stamp in
        @"$1" | "$want_day") ;;
        *) die "$f: a time stamp of $stamp, not $want_day" ;;
      esac
    done <"$work/stamps.sorted"
  done
}
check_stamps "$built_epoch"

# The same build with SOURCE_DATE_EPOCH set, a day earlier (rpm only clamps
# time stamps that lie after it).
earlier=$((built_epoch - 86400))
SOURCE_DATE_EPOCH=$earlier cmake --build "$rebuilt" >"$work/earlier.log" 2>&1 ||
  { tail -n 30 "$work/earlier.log" >&2; die "the build with SOURCE_DATE_EPOCH=$earlier failed: its log is $work/earlier.log"; }
check_stamps "$earlier"
echo "stamped with the release date, and with SOURCE_DATE_EPOCH=$earlier where it is set"

# Commits in the same build tree: a second one of this version, which the
# build makes everything from again, as below; then the next release, as
# HACKING.md makes one: an entry one version later, a minute after this
# one's, committed. The build drops this release's files, makes everything
# again from the new commit, its tarball holding that commit's files, and
# the next release passes the checks that a used build tree once failed:
# checksums (no file of this release left), lintian (an entry later the
# same day), the repository and the signing step.
if [ "$decided" = release ]; then
  # First a second commit of this version, which changes every binary: with
  # the file names and SOURCE_DATE_EPOCH as they were, only the commit can
  # tell the build to make the tarball and every package again from it.
  first_deb=$(fact "${architectures%% *}" deb)
  cp "$rebuilt/$first_deb" "$work/before.deb"
  change_program
  commit_clone "A change of $version"
  SOURCE_DATE_EPOCH=$earlier cmake --build "$rebuilt" >"$work/second.log" 2>&1 ||
    { tail -n 30 "$work/second.log" >&2; die "the build of a second commit failed: its log is $work/second.log"; }
  tar -xzOf "$rebuilt/$tarball" "$prefix/src/main.cpp" | cmp -s - "$clone/src/main.cpp" ||
    die "after a second commit, $tarball holds another src/main.cpp than the commit's"
  ! cmp -s "$work/before.deb" "$rebuilt/$first_deb" || die "after a second commit that changes the program, $first_deb is the same"
  echo "a second commit of $version: its tarball holds the commit's src/main.cpp, and $first_deb is made again"

  next_version=${version%.*}.$((${version##*.} + 1)) next_epoch=$((release_epoch + 60))
  # The repository step refuses a release time in the future.
  while [ "$(date +%s)" -lt "$next_epoch" ]; do sleep 5; done
  { printf 'sheetsize %s (%s)\n\n  * The next release.\n\n' "$next_version" "$(date -u -d "@$next_epoch" '+%Y-%m-%d %H:%M')" &&
    cat "$clone/packaging/changelog"; } >"$work/changelog"
  cp "$work/changelog" "$clone/packaging/changelog"
  commit_clone "sheetsize $next_version"
  # Built with the SOURCE_DATE_EPOCH of the build before it, so that only
  # the new commit tells the build that the release's source changed.
  SOURCE_DATE_EPOCH=$earlier cmake --build "$rebuilt" >"$work/next.log" 2>&1 ||
    { tail -n 30 "$work/next.log" >&2; die "the build of the next release failed: its log is $work/next.log"; }
  next_facts=$rebuilt/release-facts.sh
  # shellcheck disable=SC1090 # written by configuring
  next=$(. "$next_facts" && echo "$version $release_epoch $tarball $prefix")
  read -r got_version got_epoch next_tarball next_prefix <<<"$next"
  [ "$got_version $got_epoch $(cat "$rebuilt/inputs/epoch")" = "$next_version $next_epoch $earlier" ] ||
    die "the next release is $got_version of $got_epoch, stamped $(cat "$rebuilt/inputs/epoch"), not $next_version of $next_epoch, stamped $earlier"
  tar -xzOf "$rebuilt/$next_tarball" "$next_prefix/packaging/changelog" >"$work/changelog.packed" ||
    die "$next_tarball has no packaging/changelog"
  cmp -s "$work/changelog.packed" "$clone/packaging/changelog" || die "$next_tarball holds another changelog than its commit's"
  checks=(checksums.sh signing.sh repository.sh)
  for arch in $architectures; do checks+=("lintian.sh $arch"); done
  # lintian runs as nobody, in scratches under this one.
  chmod 755 "$work"
  mkdir -m 1777 "$work/next"
  pids=()
  for check in "${checks[@]}"; do
    # shellcheck disable=SC2086 # the subject, or none
    TMPDIR=$work/next bash "$clone/tests/package/${check%% *}" "$next_facts" ${check#"${check%% *}"} \
      >"$work/next.${check// /.}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!checks[@]}"; do
    log=$work/next.${checks[$i]// /.}.log
    if wait "${pids[$i]}"; then
      echo "the next release, $next_version, passes ${checks[$i]}: $(tail -n 1 "$log" | grep . || echo "nothing reported")"
    else
      fail "the next release, $next_version, fails ${checks[$i]}: $(head -n 30 "$log")"
    fi
  done
fi
