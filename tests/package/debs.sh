# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Sourced, after common.sh, by the checks that make a .deb again or ask
# lintian about one.
# DEB again as VERSION, in DIR: an earlier version for an upgrade to start
# from, whose /usr/bin/sheetsize has a line of its own after the program.
repack_deb() { # DEB VERSION DIR
  local unpacked=$work/repack
  rm -rf "$unpacked"
  # dpkg-deb refuses a control folder that others cannot read.
  (umask 022 && dpkg-deb -R "$1" "$unpacked")
  sed -i "s/^Version: .*/Version: $2/" "$unpacked/DEBIAN/control"
  # A program of its own too, which the upgrade must replace with the release's.
  [ -f "$unpacked/usr/bin/sheetsize" ] || die "$1 has no /usr/bin/sheetsize"
  echo "sheetsize $2" >>"$unpacked/usr/bin/sheetsize"
  (cd "$unpacked" && sed -i "s|^[0-9a-f]*  usr/bin/sheetsize\$|$(md5sum usr/bin/sheetsize)|" DEBIAN/md5sums)
  dpkg-deb --root-owner-group -b "$unpacked" "$3/$(dpkg-deb -f "$1" Package)_$2_$(dpkg-deb -f "$1" Architecture).deb" >/dev/null
  rm -rf "$unpacked"
}
# What lintian reports on DEB, with every tag shown: nothing when it is
# clean. lintian refuses to run as root, so it runs as nobody then.
lintian_report() { # DEB
  local dir as_user
  dir=$(mktemp -d "$work/lintian.XXXXXX")
  cp "$1" "$dir/"
  # Readable by the user nobody, as whom lintian runs, whatever the caller's umask.
  chmod 644 "$dir/${1##*/}"
  mkdir "$dir/home" "$dir/tmp"
  as_user=
  if [ "$(id -u)" = 0 ]; then
    chmod 755 "$work" "$dir"
    chown nobody "$dir/home" "$dir/tmp"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  # shellcheck disable=SC2086 # as_user is a command of its own words
  (cd "$dir" && HOME=$dir/home TMPDIR=$dir/tmp $as_user lintian --pedantic --display-info \
    --display-experimental --show-overrides --tag-display-limit 0 "${1##*/}" 2>&1) || true
  rm -rf "$dir"
}
