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
# Usage: install.sh FACTS RELEASE
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
if [ "${1-}" = --inside ]; then
  # The root goes with all in it, this scratch too: a failure prints what it needs.
  in_root
  deb=/files/$2
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$deb" man-db locales >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "apt install $deb failed"; }
  echo "installed: $(dpkg-query -W -f '${Package} ${Version} ${Architecture}, depends on ${Depends}' sheetsize)"
  echo "on $(. /etc/os-release && echo "$PRETTY_NAME"), $(ldd --version | sed -n 1p)"
  [ "$(env -i LC_ALL=C sheetsize)" = "210 297" ] || die "in the C locale sheetsize printed $(env -i LC_ALL=C sheetsize)"
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "210 297" ] || die "en_US.UTF-8 is there before locale-gen"
  sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen >"$work/locale-gen.log" 2>&1 || { cat "$work/locale-gen.log" >&2; die "locale-gen failed"; }
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "216 279" ] ||
    die "in en_US.UTF-8 sheetsize printed $(env -i LC_ALL=en_US.UTF-8 sheetsize)"

  [ "$(man -w sheetsize)" = /usr/share/man/man1/sheetsize.1.gz ] || die "man finds $(man -w sheetsize)"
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
  apt-get purge -y -qq sheetsize >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; die "apt purge sheetsize failed"; }
  while read -r f; do
    [ ! -e "$f" ] || die "apt purge left $f"
  done <"$work/files"
  echo "purged: none of its files are left"
  exit 0
fi

load_facts "$1"
release=$2 src=$source_dir deb=$out/$(fact amd64 deb)
need "$deb"
[ "$(id -u)" = 0 ] || die "needs root, to make a Debian root with mmdebstrap"
"$src/.ci/debian-root" --copy "$0" --copy "$(dirname "$0")/common.sh" --copy "$(dirname "$0")/../check.sh" --copy "$deb" "$release" \
  bash /files/install.sh --inside "$(basename "$deb")"
