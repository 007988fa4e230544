#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Checks ARCH's .deb, its control data (the fields that packaging/control
# gives it, the whole Description too) and what it holds: the program,
# which needs the C library alone, no symbol version of it above the
# architecture's ceiling (the table's, in packaging/architectures) nor
# above what Depends asks for, and runs against the oldest C library for its architecture; the built page; a
# DEP-5 copyright file of packaging/control's license, whose text is
# LICENSE's; and the changelog in Debian's form, dated at the release.
# Usage: deb.sh FACTS ARCH
set -eEuo pipefail
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
load_facts "$1"
arch=$2
# One substitution an assignment, so that a failing one stops the check.
deb=$out/$(fact "$arch" deb)
gnu_type=$(fact "$arch" gnu_type)
sysroot=$(fact "$arch" sysroot)
ceiling=$(fact "$arch" ceiling)
page=$man_page epoch=$release_epoch
need "$deb"

field() {
  actual=$(dpkg-deb -f "$deb" "$1")
  [ "$actual" = "$2" ] || fail "$1: \"$actual\", expected \"$2\""
}
field Package sheetsize
field Version "$version"
field Architecture "$arch"
field Maintainer "$maintainer"
for name in Section Priority Description; do
  want=$(control_field sheetsize "$name")
  field "$name" "$want"
done
# Computed by dpkg-shlibdeps: libc6 alone, with a minimum version.
depends=$(dpkg-deb -f "$deb" Depends)
minimum=$(echo "$depends" | sed -n 's/^libc6 (>= \([0-9][0-9.]*\))$/\1/p')
[ -n "$minimum" ] || fail "Depends: \"$depends\", not libc6 (>= VERSION) alone"
[ -z "$minimum" ] || at_most "$minimum" "$ceiling" || fail "Depends: \"$depends\" asks for more than glibc $ceiling"

dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin/sheetsize
needed=$(readelf -dW "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ "$needed" = libc.so.6 ] || fail "the binary needs ${needed//$'\n'/ }, not libc.so.6 alone"
newest=$(readelf -VW "$bin" | sed -n 's/.*Name: GLIBC_\([0-9.]*\) .*/\1/p' | sort -V | tail -n 1)
[ -n "$newest" ] || fail "the binary needs no GLIBC symbol version: readelf cannot read it"
[ -z "$newest" ] || at_most "$newest" "$ceiling" || fail "the binary needs GLIBC_$newest, above GLIBC_$ceiling"
# A lower minimum lets the package install where the binary cannot run.
[ -z "$newest" ] || [ -z "$minimum" ] || at_most "$newest" "$minimum" ||
  fail "Depends: \"$depends\" is below GLIBC_$newest, which the binary needs"
echo "needs libc.so.6 alone, at most GLIBC_$newest; Depends: $depends"
run=$(oldest_runner "$sysroot" "$gnu_type" "$bin") || exit 1
check_tree "$work/root" "$page" copyright changelog.gz || status=1
sections=$(readelf -SW "$bin")
! has '\.symtab' "$sections" || fail "the binary is not stripped"
! has '\.comment' "$sections" || fail "the binary keeps its .comment section"

# DEP-5: the license's own text, each line indented by one blank and blank
# lines as " .". Undone, it must give LICENSE's text again.
doc=$work/root/usr/share/doc/sheetsize
head -n 6 "$doc/copyright" >"$work/head"
license_name=$(control_field sheetsize X-License)
printf '%s\n' 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  'Upstream-Name: sheetsize' '' 'Files: *' "Copyright: $(sed -n 's/^Copyright (c) //p' "$license")" "License: $license_name" |
  cmp -s - "$work/head" || fail "copyright's header is not DEP-5's for $license: $(cat "$work/head")"
tail -n +7 "$doc/copyright" >"$work/license-lines"
# A line of blanks alone would end the paragraph, which undoing cannot see.
! grep -nvE '^ (\.|.*[^ ].*)$' "$work/license-lines" >"$work/bad-lines" ||
  fail "copyright's license text has lines neither \" .\" nor indented text: $(cat -A "$work/bad-lines")"
sed -e 's/^ //' -e 's/^\.$//' "$work/license-lines" >"$work/license-text"
sed '1,/^Copyright (c)/d' "$license" | sed '1{/^$/d}' | cmp -s - "$work/license-text" ||
  fail "copyright's license text is not LICENSE's: $(sed '1,/^Copyright (c)/d' "$license" | sed '1{/^$/d}' | diff - "$work/license-text")"

check_gzip_n "$doc/changelog.gz" || status=1
gzip -dc "$doc/changelog.gz" >"$work/changelog"
parsed() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(parsed Version)" = "$version" ] || fail "changelog's newest version is $(parsed Version), not $version"
[ "$(parsed Timestamp)" = "$epoch" ] || fail "changelog's newest date is $(parsed Date), not the release date"
[ "$(parsed Maintainer)" = "$maintainer" ] || fail "changelog is signed by $(parsed Maintainer)"
