#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Each architecture's packaged binary runs against the C library of the
# oldest Debian release (packaging/platform), for that architecture (from
# its cross packages), in a fresh root of that release (.ci/debian-root),
# under qemu-user where the machine is another. It prints A4 in the C
# locale, and Letter and Legal in locales compiled by that release's own
# localedef in the architecture's byte order, as dpkg-architecture knows it
# (the release's facts). The C library that was loaded is printed, and must be
# the oldest glibc.
# Usage: oldest-glibc.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
if [ "${1-}" = --inside ]; then
  # The root goes with all in it, this scratch too: a failure prints what it needs.
  in_root
  here=/files/check
  pkgs="cmake locales binutils"
  glibc=$2 proven=
  while read -r arch gnu_type order; do
    pkgs="$pkgs libc6-$arch-cross"
  done <"$here/manifest"
  apt-get update -qq
  # shellcheck disable=SC2086 # a list of package names
  apt-get install -y -qq --no-install-recommends $pkgs >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "cannot install $pkgs"; }
  cut -d ' ' -f 3 "$here/manifest" | sort -u >"$work/orders"
  while read -r order; do
    compile_locale() { # NAME ARGS...
      name=$1
      shift
      cmake -DLOCALEDEF=/usr/bin/localedef -DBYTE_ORDER="$order" -DOUTPUT="/tmp/locales-$order/$name" "$@" \
        -P "$here/make_locale.cmake" >/dev/null
    }
    compile_locale en_US.UTF-8 -DPAPER_FROM=en_US
    compile_locale ll_LL.UTF-8 -DHEIGHT=356 -DWIDTH=216
  done <"$work/orders"
  while read -r arch gnu_type order; do
    bin=$here/sheetsize-$arch
    # The cross packages put the library in / as they would in a sysroot.
    run=$(oldest_runner "" "$gnu_type" "$bin") || exit 1
    # shellcheck disable=SC2086 # run is a command of its own words
    loaded=$($run --list "$bin" | sed -n 's/^[[:space:]]*libc\.so\.6 => \([^ ]*\) .*/\1/p')
    [ -n "$loaded" ] || die "$arch: $run --list $bin names no libc.so.6: $($run --list "$bin" 2>&1)"
    # shellcheck disable=SC2086
    version=$($run "$loaded" | sed -n 1p)
    line="$arch: $loaded, $version:"
    for case in C=210_297 en_US.UTF-8=216_279 ll_LL.UTF-8=216_356; do
      want=$(echo "${case#*=}" | tr _ ' ')
      # shellcheck disable=SC2086
      got=$(env -i LOCPATH="/tmp/locales-$order" LC_ALL="${case%=*}" $run "$bin") ||
        fail "$arch: the binary failed in ${case%=*}"
      [ "$got" = "$want" ] || fail "$arch: in ${case%=*} the binary printed '$got', not '$want'"
      line="$line ${case%=*} $got;"
    done
    case $version in
      *"release version $glibc."*) ;;
      *) fail "$arch: the C library loaded is not glibc $glibc: $version" ;;
    esac
    echo "$line"
    proven="$proven $arch"
  done <"$here/manifest"
  # A manifest short of an architecture would leave its binary unproven.
  [ "${proven# }" = "$3" ] || die "proved the binaries of${proven:- none}, not of each of $3"
  exit 0
fi

load_facts "$1"
src=$source_dir
[ "$(id -u)" = 0 ] || die "needs root, to make a Debian root with mmdebstrap"
check=$work/check
mkdir "$check"
cp "$0" "$(dirname "$0")/common.sh" "$(dirname "$0")/../check.sh" "$src/tests/locales/make_locale.cmake" "$src/tests/locales/fixture.in" "$check/"
for arch in $architectures; do
  deb=$out/$(fact "$arch" deb)
  order=$(fact "$arch" byte_order)
  gnu_type=$(fact "$arch" gnu_type)
  need "$deb"
  # Through a file, as tar may stop reading before dpkg-deb stops writing.
  dpkg-deb --fsys-tarfile "$deb" >"$work/fsys.tar"
  tar -xOf "$work/fsys.tar" ./usr/bin/sheetsize >"$check/sheetsize-$arch"
  chmod 755 "$check/sheetsize-$arch"
  echo "$arch $gnu_type $order" >>"$check/manifest"
done
"$src/.ci/debian-root" --copy "$check" "$oldest_debian" env "$(root_sites)" bash /files/check/oldest-glibc.sh --inside "$oldest_glibc" "$architectures"
