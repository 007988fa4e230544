#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Publishing, as packaging/RELEASING.md gives it: its commands, as they
# stand there, with `dest` a local folder, the host's, served over HTTP by
# a web server that runs as nobody (python3's http.server), and run under
# umask 077 from a tree whose build/package/repository is first an earlier
# release's repository (0.9.9, the release's first .deb repacked, and its
# first .rpm), then the release's own, where it is signed, or else the one
# that the release's steps make of it with throwaway keys. The host then
# holds every file of the release's repository, byte for byte, and still
# the earlier one's packages, every file 644 and every folder 755, and the
# server gives each file of the release's repository at its path. The
# manual's clean-up two days later removes the earlier packages and keeps
# the release's. Then a user: on a second host, the release's packages,
# made by its steps for that server's URL and published as above, which
# README's lines install over HTTP in a fresh root of the release's Debian
# (.ci/debian-root). A build of fewer architectures is no release, and has
# no repository: the check is then skipped (status 77); one held back fails.
# Usage: publish.sh FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
. "$(dirname "$0")/debs.sh"
load_facts "$1"
load_decision
skip_unless_release "it has no repository to publish"
for tool in rsync:rsync /usr/bin/python3:python3 curl:curl setpriv:util-linux; do
  command -v "${tool%%:*}" >/dev/null || die "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done

# The manual's blocks under "## Publishing": the upload, then the clean-up.
manual=$source_dir/packaging/RELEASING.md
awk '/^## / { f = ($0 == "## Publishing") } f && /^```sh$/ { n++; b = 1; next } b && /^```$/ { b = 0; next }
  b { print > (dir "/block" n) }' dir="$work" "$manual"
for n in 1 2; do
  [ -s "$work/block$n" ] || die "$manual: its Publishing section has no block $n of commands"
done
grep -qx 'dest=HOST:/PATH' "$work/block1" || die "$manual: the upload no longer sets dest=HOST:/PATH: $(cat "$work/block1")"
# The manual's upload and clean-up for the host folder DEST, as DEST.upload
# and DEST.clean-up, the clean-up with the upload's dest and options.
manual_for() { # DEST
  sed "s|^dest=HOST:/PATH\$|dest='$1'|" "$work/block1" >"$1.upload"
  { grep -E '^(dest|options)=' "$1.upload" && cat "$work/block2"; } >"$1.clean-up"
}
# The web server's folder, as a web server's is, and a host folder in it
# for the release and one for its user.
www=$work/www host=$work/www/release
chmod 755 "$work"
mkdir -m 755 "$www" "$host" "$www/user"
manual_for "$host"
manual_for "$www/user"
# The log is there before the server starts, which writes its port there.
: >"$work/server.log"
setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -u -m http.server --bind 127.0.0.1 \
  --directory "$www" 0 >>"$work/server.log" 2>&1 &
server=$!
at_exit="kill $server 2>/dev/null || true; ${at_exit-}"
port=
for _ in $(seq 50); do
  port=$(sed -n 's/^Serving HTTP on [0-9.]* port \([0-9]*\) .*/\1/p' "$work/server.log")
  [ -z "$port" ] || break
  kill -0 "$server" 2>/dev/null || die "the web server stopped: $(cat "$work/server.log")"
  sleep 0.1
done
[ -n "$port" ] || die "the web server does not say its port: $(cat "$work/server.log")"

# The repository to publish, and an earlier one for the same URL.
url=http://127.0.0.1:$port/release released=$repository
first_deb=$(fact "${architectures%% *}" deb)
gnupg_home
# A signs the earlier release, the user's, and an unsigned release's here.
a=$(new_key 'sheetsize check A <a@example.invalid>' rsa3072)
packages=()
for f in $files; do
  case $f in *.deb | *.rpm) packages+=("$(as_made "$f")") ;; esac
done
if [ -z "$signing_key" ]; then
  released=$work/released
  make_repository "$released" "$version" "$url" "$a" '' "${packages[@]}"
fi
mkdir "$work/earlier"
repack_deb "$out/$first_deb" 0.9.9 "$work/earlier"
# Its .rpm too, which the manual's commands take: the release's first, signed by A.
first_rpm=
for arch in $architectures; do
  [ -z "$(fact "$arch" rpm)" ] || { first_rpm=$(as_made "$(fact "$arch" rpm)") && break; }
done
[ -n "$first_rpm" ] || die "the release has no .rpm, which the manual's commands publish"
make_repository "$work/earlier-repository" 0.9.9 "$url" "$a" '' "$work/earlier/sheetsize_0.9.9_${architectures%% *}.deb" "$first_rpm"
# Its .sources changed but not in size: the upload must tell the two apart.
sed -i 's/^Suites: stable$/Suites: stabl0/' "$work/earlier-repository/sheetsize.sources"

# Runs SCRIPT from a tree whose build/package/repository is REPOSITORY,
# as the manual is followed, under the strictest umask.
follow() { # SCRIPT REPOSITORY
  local top=$work/top
  rm -rf "$top"
  mkdir -p "$top/build/package"
  ln -s "$2" "$top/build/package/repository"
  (cd "$top" && umask 077 && bash -eu "$1") >"$work/follow.log" 2>&1 ||
    die "the manual's commands fail ($1): $(cat "$work/follow.log")"
}
# The files of REPOSITORY, relative to it, a line each.
files_of() { (cd "$1" && find . -type f | LC_ALL=C sort); } # REPOSITORY
# Every file of REPOSITORY on the host, the same, and no mode but 644 and 755.
published() { # REPOSITORY WHEN
  local f modes
  while read -r f; do
    cmp -s "$1/$f" "$host/$f" || die "$2, the host's $f is not the repository's"
  done < <(files_of "$1")
  modes=$(find "$host" \( \( -type d ! -perm 755 \) -o \( -type f ! -perm 644 \) \) -printf '%m %p\n')
  [ -z "$modes" ] || die "$2, published under umask 077, the host has other modes than 755 and 644: $modes"
}
follow "$host.upload" "$work/earlier-repository"
published "$work/earlier-repository" "after the earlier release"
# The release's files, each with the time of the host's earlier copy:
# rsync's quick check, size and time, would leave a changed file of the
# same size as it was.
cp -a "$released" "$work/to-publish"
# Braces, not a subshell, which piped into a loop of several lines throws
# bash's line numbers after it off, and the failures' logged sites with them.
{ cd "$work/to-publish" && find . -type f; } | while read -r f; do
  [ ! -e "$host/$f" ] || touch -r "$host/$f" "$work/to-publish/$f"
done
follow "$host.upload" "$work/to-publish"
published "$released" "after the release"
earlier_pool=deb/pool/main/sheetsize_0.9.9_${architectures%% *}.deb
[ -f "$host/$earlier_pool" ] || die "the release's upload removed the earlier release's $earlier_pool"
echo "published by the manual's commands under umask 077: the release's $(files_of "$released" | wc -l) files, the earlier release's packages kept, all 644 and 755"

# Served by a web server that is not root: each file of the release, over HTTP.
count=0
while read -r f; do
  curl -fsS -o "$work/fetched" "$url/${f#./}" 2>"$work/curl.log" ||
    die "the web server, as nobody, does not serve ${f#./}: $(cat "$work/curl.log")"
  cmp -s "$work/fetched" "$released/$f" || die "the web server serves another ${f#./} than the repository's"
  count=$((count + 1))
done < <(files_of "$released")
echo "served over HTTP by a web server that runs as nobody: each of the $count files"

follow "$host.clean-up" "$work/to-publish"
published "$released" "after the clean-up"
[ ! -e "$host/$earlier_pool" ] || die "the manual's clean-up leaves the earlier release's $earlier_pool"
left=$(diff <(files_of "$released") <(files_of "$host")) || die "after the clean-up, the host holds other files than the release's: $left"
echo "the manual's clean-up: the earlier release's files gone, the release's kept, all 644 and 755"

# A user of a published host: the release's packages for the server's URL,
# published so, and README's lines, as root of a fresh root of the
# release's Debian, which shares this machine's loopback.
user_url=http://127.0.0.1:$port/user
make_repository "$work/user-repository" "$version" "$user_url" "$a" '' "${packages[@]}"
follow "$www/user.upload" "$work/user-repository"
. "$(dirname "$0")/readme.sh"
readme_lines install.sh "$user_url" >"$work/readme-apt.sh"
cat >"$work/user.sh" <<'EOF'
set -eu
apt-get update -qq && apt-get install -y -qq --no-install-recommends curl >/dev/null
# README's apt install asks before it installs.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90assume-yes
(umask 077 && sh /files/readme-apt.sh) >/tmp/readme.log 2>&1 || { cat /tmp/readme.log; exit 1; }
echo "$(dpkg-query -W -f '${Version} ' sheetsize sheetsize-archive-keyring)$(env -i LC_ALL=C sheetsize)"
EOF
[ "$(id -u)" = 0 ] || die "needs root, to make a Debian root with mmdebstrap"
"$source_dir/.ci/debian-root" --copy "$work/readme-apt.sh" --copy "$work/user.sh" \
  "$(sh "$source_dir/packaging/platform.sh" release_debian)" sh /files/user.sh >"$work/user.log" 2>&1 ||
  die "README's lines fail over HTTP from the published host: $(tail -n 30 "$work/user.log")"
got=$(tail -n 1 "$work/user.log")
[ "$got" = "$version $version 210 297" ] ||
  die "over HTTP from the published host, README's lines installed, and sheetsize printed, other than $version and 210 297: $(tail -n 30 "$work/user.log")"
echo "a user: README's lines, over HTTP from the published host, install sheetsize and its keyring $version, which prints 210 297"
