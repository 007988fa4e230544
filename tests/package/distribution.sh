#!/bin/sh
# SPDX-License-Identifier: MIT
# The release tarball, built the way Debian's debhelper and Fedora's %cmake
# build it: unpacked, the build tree inside the source tree, build type None
# or RelWithDebInfo, the distribution's compiler flags (dpkg-buildflags) in
# the environment, /usr as the prefix. Each builds as an unprivileged user,
# passes the whole suite as that user and again as root, and installs with
# DESTDIR the tree of a plain installation.
# Usage: distribution.sh TARBALL PREFIX PAGE LICENSE CHANGELOG
set -eu
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
tarball=$1 prefix=$2 built_page=$3 license=$4 changelog=$5
need "$tarball"

# The unprivileged user: nobody when this runs as root, else this user.
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
else
  echo "not root: the suite runs as $(id -un) only"
  user() { "$@"; }
fi

eval "$(dpkg-buildflags --export=sh)"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS; debhelper appends them.
CXXFLAGS="$CXXFLAGS $CPPFLAGS"
export CXXFLAGS LDFLAGS

debian="-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var
  -DCMAKE_INSTALL_RUNSTATEDIR=/run -DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DFETCHCONTENT_FULLY_DISCONNECTED=ON"
fedora="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_DO_STRIP=OFF -DSYSCONF_INSTALL_DIR=/etc
  -DLIB_INSTALL_DIR=/usr/lib64 -DLIB_SUFFIX=64 -DBUILD_SHARED_LIBS=ON"
for style in "obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE) $debian" "redhat-linux-build $fedora"; do
  set -- $style
  build=$1
  shift
  src=$work/$build-src/$prefix
  mkdir -p "$work/$build-src" "$work/home"
  tar -xzf "$tarball" -C "$work/$build-src"
  [ "$(id -u)" != 0 ] || chown -R nobody:nogroup "$work/$build-src" "$work/home"
  log=$work/$build.log
  (cd "$src" && export HOME="$work/home" &&
    user cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr "$@" &&
    user cmake --build "$build" &&
    cd "$build" && user ctest --output-on-failure && ctest --output-on-failure) >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; die "the $build build failed"; }
  grep -q '^100% tests passed' "$log" || die "the $build build ran no tests"

  stage=$work/$build-stage
  DESTDIR=$stage cmake --install "$src/$build" >/dev/null
  check_tree "$stage" "$built_page" LICENSE changelog || die "the $build build installs another tree"
  cmp "$stage/usr/share/doc/sheetsize/LICENSE" "$license" || status=1
  cmp "$stage/usr/share/doc/sheetsize/changelog" "$changelog" || status=1
  echo "$build: built, tested as $(id -un) and unprivileged, installed"
done
exit $status
