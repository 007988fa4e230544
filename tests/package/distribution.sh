#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The release tarball, built the way a distribution builds it: unpacked,
# the build tree inside the source tree, the distribution's build type,
# compiler flags (dpkg-buildflags) in the environment and options, /usr as
# the prefix, as an unprivileged user; then installed with DESTDIR, which
# must give the tree of a plain installation. CASE is one of:
#   debian        debhelper's cmake build, and the suite as that user and as root;
#   fedora        Fedora's %cmake, and the suite likewise;
#   debian-ARCH   debhelper's cross build for ARCH, with its own cross
#                 options and no toolchain file of the project's, and the
#                 suite under qemu-user (packaging/architectures marks the
#                 row cross-check);
#   debian-ARCH-nocheck  debhelper's cross build for ARCH with nocheck, on
#                 a machine that cannot run ARCH binaries: a user namespace
#                 with an empty binfmt_misc; where the kernel refuses one, the
#                 build runs under strace and must start no program it built
#                 (marked cross-nocheck).
# A cross case needs the target's libgtest-dev; where this machine cannot
# install it, the case is skipped (status 77) and says why.
# Usage: distribution.sh FACTS CASE
set -eEuo pipefail
. "$(dirname "$0")/../check_tree.sh"
. "$(dirname "$0")/common.sh"
load_facts "$1"
case=$2 tarball=$out/$tarball built_page=$man_page
need "$tarball"

host=${case#debian-}
host=${host%-nocheck}
case $case in
  debian | fedora) host=$(dpkg --print-architecture) ;;
  debian-*)
    [ "$(dpkg-query -W -f '${db:Status-Status}' "libgtest-dev:$host" 2>/dev/null || true)" = installed ] || {
      echo "libgtest-dev:$host is not installed (see bash .ci/run install): $case not built"
      exit 77
    }
    ;;
  *) die "unknown case $case" ;;
esac
gnu_type=$(dpkg-architecture -a"$host" -qDEB_HOST_GNU_TYPE 2>/dev/null)

# The unprivileged user: nobody when this runs as root, else this user.
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  # Without sites.sh's logging folder, which nobody cannot write.
  user() { env -u SHEETSIZE_SITES setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  unprivileged=nobody
else
  echo "not root: the suite runs as $(id -un) only"
  user() { "$@"; }
  unprivileged=$(id -un)
fi

flags=$(DEB_HOST_ARCH=$host dpkg-buildflags --export=sh) || die "dpkg-buildflags knows no flags for $host"
eval "$flags"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS; debhelper appends them.
# shellcheck disable=SC2153 # CPPFLAGS is dpkg-buildflags', set by the eval
CXXFLAGS="$CXXFLAGS $CPPFLAGS"
export CXXFLAGS LDFLAGS

# What debhelper's and Fedora's cmake build systems pass.
debian="-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var
  -DCMAKE_INSTALL_RUNSTATEDIR=/run -DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -a"$host" -qDEB_HOST_MULTIARCH 2>/dev/null)
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DFETCHCONTENT_FULLY_DISCONNECTED=ON"
cross="-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=${gnu_type%%-*}
  -DCMAKE_C_COMPILER=$gnu_type-gcc -DCMAKE_CXX_COMPILER=$gnu_type-g++
  -DPKG_CONFIG_EXECUTABLE=/usr/bin/$gnu_type-pkg-config -DPKGCONFIG_EXECUTABLE=/usr/bin/$gnu_type-pkg-config
  -DQMAKE_EXECUTABLE=/usr/bin/$gnu_type-qmake"
fedora="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_DO_STRIP=OFF -DSYSCONF_INSTALL_DIR=/etc
  -DLIB_INSTALL_DIR=/usr/lib64 -DLIB_SUFFIX=64 -DBUILD_SHARED_LIBS=ON"
test=both
case $case in
  debian) build=obj-$gnu_type options=$debian ;;
  fedora) build=redhat-linux-build options=$fedora ;;
  *-nocheck) build=obj-$gnu_type options="$debian $cross" test=none ;;
  *) build=obj-$gnu_type options="$debian $cross" ;;
esac
# One line of words, for sh -c.
options=$(tr -s ' \n' '  ' <<<"$options")

src=$work/src/$prefix
mkdir -p "$work/src" "$work/home" "$work/tmp"
tar -xzf "$tarball" -C "$work/src"
[ "$(id -u)" != 0 ] || chown -R nobody:nogroup "$work/src" "$work/home" "$work/tmp"
log=$work/build.log
# The builds' own home and temporary folder, which the unprivileged user can
# write: a TMPDIR that only its owner writes would fail the suite's tests.
export HOME=$work/home TMPDIR=$work/tmp
# Each step says its name in the log first, so that a failure names the step.
steps="echo 'step: configuring' && cmake -S . -B $build -G Ninja -DCMAKE_INSTALL_PREFIX=/usr $options &&
  echo 'step: building' && cmake --build $build"
failed() { die "the $case build failed at $(sed -n 's/^step: //p' "$log" | tail -n 1): its log is $log"; }
if [ "$test" = none ] && user unshare --user --map-root-user --mount true 2>/dev/null; then
  # First the proof that no $host binary runs in there: a program that
  # does nothing, made by the cross compiler, must fail to start.
  steps="echo 'step: the proof that no $host binary runs' && mount -t binfmt_misc none /proc/sys/fs/binfmt_misc &&
    echo 'int main(void) { return 0; }' | $gnu_type-gcc -x c -o ../probe - && ! ../probe && $steps"
  (cd "$src" && user unshare --user --map-root-user --mount sh -c "$steps") >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; failed; }
  how="in a user namespace whose binfmt_misc is empty"
elif [ "$test" = none ]; then
  # A kernel that refuses the namespace (as in a chroot): the build runs
  # under strace instead, and must start no program that it built.
  (cd "$src" &&
    user strace -f -qq -e trace=execve -e signal=none -o "$work/home/execve" sh -c "$steps") >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; failed; }
  sed -n 's/^[0-9]* *execve("\([^"]*\)".*/\1/p' "$work/home/execve" | sort -u >"$work/started"
  ! grep -F "$src/$build/" "$work/started" >&2 ||
    die "the $case build started programs of its own build tree"
  how="under strace: of the $(wc -l <"$work/started") programs it started, none is of its build tree (the kernel refuses a user namespace here)"
else
  # The suite's run says who it runs as, which only the run itself knows.
  # shellcheck disable=SC2016 # id runs in the suite's own shell
  suite='echo "step: the suite as $(id -un)" && ctest --output-on-failure'
  (cd "$src" && user sh -c "$steps" && cd "$build" && user sh -c "$suite" &&
    if [ "$test" = both ]; then sh -c "$suite"; fi) >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; failed; }
  grep -q '^100% tests passed' "$log" || die "the $case build ran no tests"
  for who in "$unprivileged" "$(id -un)"; do
    grep -qx "step: the suite as $who" "$log" || die "the $case build's suite did not run as $who"
  done
fi

stage=$work/stage
DESTDIR=$stage cmake --install "$src/$build" >/dev/null
check_tree "$stage" "$built_page" LICENSE changelog || die "the $case build installs another tree"
cmp "$stage/usr/share/doc/sheetsize/LICENSE" "$license" || status=1
cmp "$stage/usr/share/doc/sheetsize/changelog" "$changelog" || status=1
echo "$case: built as $(id -un) and unprivileged, $([ "$test" = none ] && echo "not tested, $how" || echo tested), installed"
