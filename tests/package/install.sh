#!/bin/sh
# SPDX-License-Identifier: MIT
# A real install, as root, in a fresh minimal Debian RELEASE (.ci/debian-root):
# `apt install ./DEB` takes the package with what it depends on; sheetsize
# then prints the C locale's A4, and Letter once locale-gen has made
# en_US.UTF-8; every example of the installed page that runs sheetsize
# prints what the page shows, the LOCPATH one included, which only a system
# whose locale archive holds the locale can prove; `man sheetsize` finds the
# page; and `apt purge` leaves none of the package's files behind.
# Usage: install.sh SOURCE_DIR RELEASE DEB
set -eu
if [ "${1-}" = --inside ]; then
  deb=/files/$2
  fail() { echo "$*" >&2; exit 1; }
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$deb" man-db locales >/tmp/apt.log 2>&1 ||
    { cat /tmp/apt.log >&2; fail "apt install $deb failed"; }
  echo "installed: $(dpkg-query -W -f '${Package} ${Version} ${Architecture}, depends on ${Depends}' sheetsize)"
  echo "on $(. /etc/os-release && echo "$PRETTY_NAME"), $(ldd --version | head -n 1)"
  [ "$(env -i LC_ALL=C sheetsize)" = "210 297" ] || fail "in the C locale sheetsize printed $(env -i LC_ALL=C sheetsize)"
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "210 297" ] || fail "en_US.UTF-8 is there before locale-gen"
  sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen >/dev/null
  [ "$(env -i LC_ALL=en_US.UTF-8 sheetsize)" = "216 279" ] ||
    fail "in en_US.UTF-8 sheetsize printed $(env -i LC_ALL=en_US.UTF-8 sheetsize)"

  [ "$(man -w sheetsize)" = /usr/share/man/man1/sheetsize.1.gz ] || fail "man finds $(man -w sheetsize)"
  MANWIDTH=80 man sheetsize 2>/dev/null >/tmp/page
  examples=$(sed -n '/^ *\$ \([A-Z_]*=[^ ]* \)*sheetsize$/{s/^ *\$ //;N;s/\n */|/;p;}' /tmp/page)
  echo "$examples" | grep -q '^LOCPATH=' || fail "the page has no LOCPATH example"
  echo "$examples" | while IFS='|' read -r command shown; do
    # shellcheck disable=SC2086 # the assignments are words of their own
    actual=$(env -i PATH=/usr/bin:/bin $command)
    [ "$actual" = "$shown" ] || fail "$command: the page shows \"$shown\", it prints \"$actual\""
    echo "$command: $actual"
  done

  dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | grep -v '/$' >/tmp/files
  echo /usr/share/doc/sheetsize >>/tmp/files
  apt-get purge -y -qq sheetsize >/dev/null 2>&1 || fail "apt purge sheetsize failed"
  while read -r f; do
    [ ! -e "$f" ] || fail "apt purge left $f"
  done </tmp/files
  echo "purged: none of its files are left"
  exit 0
fi

src=$1 release=$2 deb=$3
[ -f "$deb" ] || { echo "$deb is missing: run the package workflow first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root, to make a Debian root with mmdebstrap" >&2; exit 1; }
exec "$src/.ci/debian-root" --copy "$0" --copy "$deb" "$release" sh /files/install.sh --inside "$(basename "$deb")"
