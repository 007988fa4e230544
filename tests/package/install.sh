#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# A real install, as root, in a fresh minimal Debian RELEASE (.ci/debian-root):
# `apt install ./DEB` takes the package with what it depends on; sheetsize
# then prints the C locale's A4, and Letter once locale-gen has made
# en_US.UTF-8; every example of the installed page that runs sheetsize
# prints what the page shows, the LOCPATH one included, which only a system
# whose locale archive holds the locale can prove; `man sheetsize` finds the
# page; and `apt purge` leaves none of the package's files behind.
# Then, in the same root, the release's apt repository, made by its own
# steps with throwaway keys A and B (tests/package/release-steps.sh): README.md's
# lines, with the repository's URL put in and under umask 077, leave a
# keyring that apt's own user reads, binary as a .gpg one must be; they
# refuse a repository whose InRelease or whose Packages was tampered with,
# and install nothing; from one signed by A alone, they install sheetsize
# and its keyring 0.9.8 (the release's package repacked). Then, with no
# other step and no warning, `apt-get update && apt-get upgrade` takes, for
# a user of every release, 0.9.9, signed by A, whose keyring ships B too,
# 0.9.10, signed by B and A, and this release, signed by B alone, with its
# own /usr/bin/sheetsize; for a user who skipped 0.9.9, and so holds A
# alone, 0.9.10 and then this release. A user who holds A alone when B signs
# alone is warned of the missing key, upgrades nothing, and upgrades once
# README's first line, run again as README says for that case, has fetched
# the keyring again. Each user starts again from 0.9.8, in the same root.
# Usage: install.sh FACTS RELEASE
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
if [ "${1-}" = --inside ]; then
  # The root goes with all in it, this scratch too: a failure prints what it needs.
  in_root
  deb=/files/$2
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$deb" man-db locales >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "apt install $deb failed: it depends on $(dpkg-deb -f "$deb" Depends), and the root has libc6 $(dpkg-query -W -f '${Version}' libc6)"; }
  echo "installed: $(dpkg-query -W -f '${Package} ${Version} ${Architecture}, depends on ${Depends}' sheetsize)"
  echo "on $(. /etc/os-release && echo "$PRETTY_NAME"), $(ldd --version | sed -n 1p)"
  [ "$(env -i LC_ALL=C sheetsize)" = "210 297" ] || die "in the C locale sheetsize printed $(env -i LC_ALL=C sheetsize)"
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "210 297" ] || die "en_US.UTF-8 is there before locale-gen"
  sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen >"$work/locale-gen.log" 2>&1 || { cat "$work/locale-gen.log" >&2; die "locale-gen failed"; }
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "216 279" ] ||
    die "in en_US.UTF-8 sheetsize printed $(env -i LC_ALL=en_US.UTF-8 sheetsize)"

  page=$(man -w sheetsize 2>&1) || true
  [ "$page" = /usr/share/man/man1/sheetsize.1.gz ] || die "man -w sheetsize finds '$page', not /usr/share/man/man1/sheetsize.1.gz"
  MANWIDTH=80 man sheetsize 2>"$work/man.err" >"$work/page" || die "man sheetsize failed: $(cat "$work/man.err")"
  examples=$(sed -n '/^ *\$ \([A-Z_]*=[^ ]* \)*sheetsize$/{s/^ *\$ //;N;s/\n */|/;p;}' "$work/page")
  has '^LOCPATH=' "$examples" || die "the page has no LOCPATH example"
  echo "$examples" | while IFS='|' read -r command shown; do
    # shellcheck disable=SC2086 # the assignments are words of their own
    actual=$(env -i PATH=/usr/bin:/bin $command)
    [ "$actual" = "$shown" ] || die "$command: the page shows \"$shown\", it prints \"$actual\""
    echo "$command: $actual"
  done

  dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | grep -v '/$' >"$work/files"
  echo /usr/share/doc/sheetsize >>"$work/files"
  # Paths that were never there would all be gone after the purge too.
  while read -r f; do
    [ -e "$f" ] || die "the package's $f is not installed: the list of its files is not of the root"
  done <"$work/files"
  apt-get purge -y -qq sheetsize >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; die "apt purge sheetsize failed"; }
  while read -r f; do
    [ ! -e "$f" ] || die "apt purge left $f"
  done <"$work/files"
  echo "purged: none of its files are left"

  # README's lines need curl, as README says, and nothing else that a fresh root lacks.
  apt-get install -y -qq --no-install-recommends curl >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "apt install curl failed"; }
  # README's apt install asks before it installs.
  echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90assume-yes
  readme() { # REPOSITORY LOG: README's lines, with the URL at REPOSITORY
    ln -sfn "/files/repositories/$1" /repository
    # As a root of the strictest umask, whose keyring apt's own user must still read.
    local rc=0 keyring=/usr/share/keyrings/sheetsize-archive-keyring.gpg
    (umask 077 && sh /files/readme-apt.sh) >"$work/$2" 2>&1 || rc=$?
    [ ! -e $keyring ] || [ -n "$(find $keyring -perm -004)" ] ||
      die "README's first line leaves $keyring $(stat -c %a $keyring): apt's own user cannot read it"
    # apt before sqv (Debian 12 and older) reads a .gpg keyring as binary alone.
    [ ! -e $keyring ] || [ "$(head -c 5 $keyring)" != ----- ] ||
      die "README's first line leaves $keyring armored: apt reads a .gpg keyring as binary OpenPGP"
    return $rc
  }
  while read -r name reason; do
    ! readme "$name" "$name.log" || die "README's lines installed from the repository with a $name: $(cat "$work/$name.log")"
    grep -Eq "$reason" "$work/$name.log" || die "the repository with a $name was refused for another reason: $(cat "$work/$name.log")"
    for p in sheetsize sheetsize-archive-keyring; do
      ! dpkg -s "$p" >/dev/null 2>&1 || die "the repository with a $name installed $p"
    done
    echo "refused, with nothing installed: the repository with a $name: $(grep -E "$reason" "$work/$name.log" | sed -n 1p)"
    rm -f /etc/apt/sources.list.d/sheetsize.sources /usr/share/keyrings/sheetsize-archive-keyring.gpg /var/lib/apt/lists/*repository*
  done <<EOF
tampered-inrelease BADSIG|signatures were invalid|not signed
tampered-packages Hash Sum mismatch|unexpected size
EOF
  # Each stage: the versions installed, the keys apt trusts, no warning.
  installed() { # USER REPOSITORY LOG VERSION
    [ "$(dpkg-query -W -f '${Version} ' sheetsize sheetsize-archive-keyring 2>/dev/null)" = "$4 $4 " ] ||
      die "$1, $2: sheetsize and its keyring are $(dpkg-query -W sheetsize sheetsize-archive-keyring 2>&1), not $4: $(cat "$work/$3")"
    cmp -s /usr/share/keyrings/sheetsize-archive-keyring.gpg "/files/repositories/$2/sheetsize-archive-keyring.gpg" ||
      die "$1, $2: the keyring installed is not the repository's"
    # apt 3, which README's lines run, says Warning: and Error: where apt-get says W: and E:.
    ! grep -E '^(W|E|Warning|Error):' "$work/$3" || die "$1, $2: apt warned: $(cat "$work/$3")"
    echo "$1, $2: sheetsize and sheetsize-archive-keyring $4"
  }
  upgrade() { # REPOSITORY LOG
    ln -sfn "/files/repositories/$1" /repository
    { apt-get update && apt-get upgrade; } >"$work/$2" 2>&1
  }
  # A user who installs 0.9.8, signed by A alone, by README's lines.
  first_install() { # USER
    # dpkg, which takes a package that it does not know as gone already.
    dpkg --purge sheetsize sheetsize-archive-keyring >"$work/purge.log" 2>&1 ||
      { cat "$work/purge.log" >&2; die "dpkg --purge failed"; }
    rm -f /etc/apt/sources.list.d/sheetsize.sources /usr/share/keyrings/sheetsize-archive-keyring.gpg /var/lib/apt/lists/*repository*
    readme signed-by-a "$1.log" || die "$1: README's lines failed: $(cat "$work/$1.log")"
    installed "$1" signed-by-a "$1.log" 0.9.8
    ! cmp -s /usr/bin/sheetsize /files/sheetsize || die "0.9.8 installed the release's own /usr/bin/sheetsize"
  }
  # From 0.9.8, each "REPOSITORY VERSION" in turn, with no other step.
  upgrades() { # USER STAGE...
    local stage
    first_install "$1"
    for stage in "${@:2}"; do
      upgrade "${stage% *}" "$1-${stage% *}.log" ||
        die "$1, ${stage% *}: apt-get update && apt-get upgrade failed: $(cat "$work/$1-${stage% *}.log")"
      installed "$1" "${stage% *}" "$1-${stage% *}.log" "${stage#* }"
    done
    cmp /usr/bin/sheetsize /files/sheetsize || die "$1: the upgrade installed another /usr/bin/sheetsize than the release's"
    echo "$1: upgraded to the release's own /usr/bin/sheetsize, signed by B alone"
  }
  upgrades every-release "signed-by-a-next-b 0.9.9" "signed-by-b-and-a 0.9.10" "release-signed-by-b $(cat /files/version)"
  # Who skipped the release that shipped B takes it from one signed by both.
  upgrades skipped "signed-by-b-and-a 0.9.10" "release-signed-by-b $(cat /files/version)"
  # Who still holds A alone once B signs alone is warned, upgrades nothing,
  # and after README's line for that case upgrades as everyone else.
  first_install late
  upgrade release-signed-by-b late-warned.log && got=0 || got=$?
  grep -Eq 'NO_PUBKEY|Missing key' "$work/late-warned.log" ||
    die "late: apt says nothing of the key it lacks (status $got): $(cat "$work/late-warned.log")"
  [ "$(dpkg-query -W -f '${Version}' sheetsize)" = 0.9.8 ] || die "late: upgraded without the key: $(cat "$work/late-warned.log")"
  echo "late: status $got, sheetsize stays 0.9.8, and apt says: $(grep -E 'NO_PUBKEY|Missing key' "$work/late-warned.log" | sed -n 1p)"
  sh /files/readme-recovery.sh >"$work/late-recovery.log" 2>&1 || die "late: README's line failed: $(cat "$work/late-recovery.log")"
  cmp -s /usr/share/keyrings/sheetsize-archive-keyring.gpg /files/repositories/release-signed-by-b/sheetsize-archive-keyring.gpg ||
    die "late: README's first line, run again, did not fetch the keyring again"
  upgrade release-signed-by-b late.log || die "late: apt-get update && apt-get upgrade failed: $(cat "$work/late.log")"
  installed late release-signed-by-b late.log "$(cat /files/version)"
  cmp /usr/bin/sheetsize /files/sheetsize || die "late: the upgrade installed another /usr/bin/sheetsize than the release's"
  echo "late: after README's line, upgraded to the release's own /usr/bin/sheetsize"
  exit 0
fi
# Outside the root: the release's steps, README's commands, the repacking.
. "$(dirname "$0")/release-steps.sh"
. "$(dirname "$0")/debs.sh"
. "$(dirname "$0")/readme.sh"

load_facts "$1"
release=$2 src=$source_dir deb=$out/$(fact amd64 deb)
need "$deb"
[ "$(id -u)" = 0 ] || die "needs root, to make a Debian root with mmdebstrap"

# The repositories, each made by the release's own steps, for one URL.
gnupg_home
a=$(new_key 'sheetsize check A <a@example.invalid>' rsa3072)
b=$(new_key 'sheetsize check B <b@example.invalid>' rsa3072)
repositories=$work/repositories url=file:///repository
mkdir -p "$repositories" "$work/earlier"
for v in 0.9.8 0.9.9 0.9.10; do repack_deb "$deb" "$v" "$work/earlier"; done
make_repository "$repositories/signed-by-a" 0.9.8 "$url" "$a" '' "$work/earlier/sheetsize_0.9.8_amd64.deb"
make_repository "$repositories/signed-by-a-next-b" 0.9.9 "$url" "$a" "$b" "$work/earlier/sheetsize_0.9.9_amd64.deb"
make_repository "$repositories/signed-by-b-and-a" 0.9.10 "$url" "$b $a" '' "$work/earlier/sheetsize_0.9.10_amd64.deb"
make_repository "$repositories/release-signed-by-b" "$version" "$url" "$b" '' "$deb"
# What a tamperer who rewrote the files on the host can change: a byte of
# the signed text, or every Packages file of amd64, by-hash too.
cp -a "$repositories/signed-by-a" "$repositories/tampered-inrelease"
sed -i 's/^Label: sheetsize$/Label: sheetsizf/' "$repositories/tampered-inrelease/deb/dists/stable/InRelease"
# An edit that takes nothing would leave a repository that apt rightly takes.
! cmp -s "$repositories"/{signed-by-a,tampered-inrelease}/deb/dists/stable/InRelease ||
  die "InRelease has no line \"Label: sheetsize\" to change"
cp -a "$repositories/signed-by-a" "$repositories/tampered-packages"
index=$repositories/tampered-packages/deb/dists/stable/main/binary-amd64
declare -A by_hash
for f in "$index"/Packages*; do by_hash[$f]=$(sha256sum <"$f" | cut -d ' ' -f 1); done
sed -i 's/^Version: 0\.9\.8$/Version: 9.9.8/' "$index/Packages"
! cmp -s "$repositories/signed-by-a/deb/dists/stable/main/binary-amd64/Packages" "$index/Packages" ||
  die "Packages has no line \"Version: 0.9.8\" to change"
gzip -9n -c "$index/Packages" >"$index/Packages.gz"
xz -T1 -c "$index/Packages" >"$index/Packages.xz"
for f in "${!by_hash[@]}"; do cp "$f" "$index/by-hash/SHA256/${by_hash[$f]}"; done
readme_lines install.sh "$url" >"$work/readme-apt.sh"
# What README gives a user whose keyring is older than the key that signs.
grep -q 'run the first line above again' "$source_dir/README.md" || die "README.md no longer says to run its first line again"
sed -n 1p "$work/readme-apt.sh" >"$work/readme-recovery.sh"
echo "$version" >"$work/version"
dpkg-deb --fsys-tarfile "$deb" >"$work/fsys.tar"
tar -xOf "$work/fsys.tar" ./usr/bin/sheetsize >"$work/sheetsize"

"$src/.ci/debian-root" --copy "$0" --copy "$(dirname "$0")/common.sh" --copy "$(dirname "$0")/../check.sh" --copy "$deb" \
  --copy "$repositories" --copy "$work/readme-apt.sh" --copy "$work/readme-recovery.sh" --copy "$work/version" --copy "$work/sheetsize" "$release" \
  env "$(root_sites)" bash /files/install.sh --inside "$(basename "$deb")"
