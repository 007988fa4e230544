#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# The whole of what the release gives its users, described and compared
# with the description that the tree expects (tests/package/description):
# each .deb's control fields, files, changelog entry, page header and
# binary (ELF header, interpreter, dynamic tags, symbol versions, start
# files); each .rpm's header tags and files; the tarball's members; and for
# a whole release the record, the names in the checksums and the
# repository: one that the release's steps make of its files with
# throwaway keys, as repository.sh does, and where the release is signed
# its own too, both by one template. The templates hold a placeholder for each
# value that has a source: the facts, packaging/architectures (through the
# facts), dpkg-architecture, the record; a value that a rule derives
# (a size, a sum, the newest changelog entry) is described by the rule's
# verdict, or by the value and what the rule gives. Any difference fails,
# shown as a unified diff of the expected and the actual description.
# A partial release has packages and a tarball alone, which are compared.
# --write makes the templates again from this release, after a change that
# is meant: it refuses where two architectures of a kind give two
# templates, or where its templates do not give this description again.
# Usage: describe.sh [--write] FACTS
set -eEuo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/release-steps.sh"
mode=check
if [ "${1-}" = --write ]; then
  mode="write"
  shift
fi
load_facts "$1"
load_decision
# Dates and sorting alike in any zone and locale.
export TZ=UTC LC_ALL=C
templates=$source_dir/tests/package/description
mkdir "$work/actual" "$work/values" "$work/expected"
gnupg_home

# A placeholder's text in a template and the text that it stands for;
# short values carry their context, so that putting the placeholders back
# takes no other text of the same letters.
value() { printf '%s\t%s\n' "$2" "$3" >>"$work/values/$1"; } # KIND TEMPLATE_TEXT TEXT
common_values() { # KIND
  value "$1" @VERSION@ "$version"
  value "$1" @MAINTAINER@ "$maintainer"
  value "$1" @EPOCH@ "$release_epoch"
  value "$1" @RELEASE_TIME@ "$(date -u -d "@$release_epoch" '+%Y-%m-%d %H:%M:%S')"
  value "$1" @RELEASE_DAY@ "$(date -u -d "@$release_epoch" '+%Y-%m-%d')"
  value "$1" @CHANGELOG_DATE@ "$(LC_ALL=C date -u -d "@$release_epoch" '+%a, %d %b %Y %H:%M:%S +0000')"
  value "$1" @RELEASE_DATE@ "$(LC_ALL=C date -u -d "@$release_epoch" '+%a, %d %b %Y %H:%M:%S UTC')"
  value "$1" @RPM_DATE@ "$(LC_ALL=C date -u -d "@$release_epoch" '+%a %b %d %H:%M:%S %Y')"
  # rpm keeps a change's day, at noon.
  value "$1" @RPM_CHANGE_DATE@ "$(LC_ALL=C date -u -d "$(date -u -d "@$release_epoch" +%F) 12:00" '+%a %b %d %H:%M:%S %Y')"
}
# A changelog entry's items as words alone: Debian's form indents them, rpm's
# marks them with "-".
items() { sed '/^$/d; s/^ *[*-] /* /; s/^ *//'; }
# packaging/changelog's newest entry's items.
source_items() { awk 'NR > 1 && /^[^ ]/ { exit } NR > 1' "$source_dir/packaging/changelog" | items; }
# TEMPLATE with each placeholder's text replaced by what it stands for,
# the longest text first, since one may hold another.
expand() { # TEMPLATE VALUES
  awk -F '\t' '{ print length($1) "\t" $0 }' "$2" | sort -t "$(printf '\t')" -k 1,1nr | cut -f 2- >"$work/by-length"
  awk -F '\t' 'NR == FNR { k[++n] = $1; v[n] = $2; next }
    { s = $0; for (i = 1; i <= n; i++) { o = ""; while ((p = index(s, k[i])) > 0) { o = o substr(s, 1, p - 1) v[i]; s = substr(s, p + length(k[i])) } s = o s } print s }' \
    "$work/by-length" "$1"
}
# The actual DESCRIPTION with the placeholders put back, the longest value first.
unexpand() { # DESCRIPTION VALUES
  awk -F '\t' '{ print length($2) "\t" $0 }' "$2" | sort -t "$(printf '\t')" -k 1,1nr | cut -f 2- >"$work/by-length"
  awk -F '\t' 'NR == FNR { k[++n] = $2; v[n] = $1; next }
    { s = $0; for (i = 1; i <= n; i++) { o = ""; while ((p = index(s, k[i])) > 0) { o = o substr(s, 1, p - 1) v[i]; s = substr(s, p + length(k[i])) } s = o s } print s }' \
    "$work/by-length" "$1"
}

# What a rule derives: RULE where VALUE is what it gives, else both.
judged() { # WHAT VALUE DERIVED RULE
  if [ "$2" = "$3" ]; then echo "$1: $4"; else echo "$1: $2, where $4 is $3"; fi
}
# A .deb's or .rpm's binary, BIN, for ARCH: what a loader and a user's tools read.
describe_binary() { # BIN ARCH
  local bin=$1 arch=$2 gnu_type sysroot header ref dynamic versions defined newest
  gnu_type=$(fact "$arch" gnu_type) sysroot=$(fact "$arch" sysroot)
  header=$(readelf -hW "$bin")
  echo " class: $(sed -n 's/^ *Class: *//p' <<<"$header")"
  echo " byte order: $(sed -n 's/^ *Data: .*, \([a-z]*\) endian$/\1/p' <<<"$header") endian"
  echo " type: $(sed -n 's/^ *Type: *//p' <<<"$header")"
  echo " OS/ABI: $(sed -n 's/^ *OS\/ABI: *//p' <<<"$header")"
  # Machine, flags and loader vary by architecture: those of a program that
  # the architecture's own compiler links.
  ref=$work/reference-$arch
  [ -e "$ref" ] || printf 'int main(void) { return 0; }\n' | "$gnu_type-gcc" -x c - -o "$ref" ||
    die "$gnu_type-gcc cannot link a program to compare the $arch binary with"
  judged " machine and flags" "$(grep -E '^ *(Machine|Flags):' <<<"$header" | xargs)" \
    "$(readelf -hW "$ref" | grep -E '^ *(Machine|Flags):' | xargs)" "those of $gnu_type-gcc's programs"
  judged " interpreter" "$(readelf -lW "$bin" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')" \
    "$(readelf -lW "$ref" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')" "that of $gnu_type-gcc's programs"
  # The tags that tell a loader something, with their values; those that
  # lay out the tables (addresses, sizes, a machine's own) are no user's.
  dynamic=$(readelf -dW "$bin" | sed -n 's/^ *0x[0-9a-f]* (\([A-Z0-9_]*\)) *\(.*\)$/\1 \2/p' |
    grep -vE '^(NULL|INIT|FINI|INIT_ARRAY|INIT_ARRAYSZ|FINI_ARRAY|FINI_ARRAYSZ|PREINIT_ARRAY|PREINIT_ARRAYSZ|HASH|GNU_HASH|STRTAB|SYMTAB|STRSZ|SYMENT|DEBUG|PLTGOT|PLTRELSZ|PLTREL|JMPREL|RELA?|RELA?SZ|RELA?ENT|RELA?COUNT|VERNEED|VERSYM|MIPS_[A-Z_]*|PPC64_[A-Z_]*) ')
  awk '{ print " dynamic: " $0 }' <<<"$dynamic"
  # Each needed version is of libc.so.6, defined by the oldest C library,
  # and none above the ceiling.
  versions=$(readelf -VW "$bin" | sed -n 's/.*Name: \([A-Z_]*[0-9.]*\) .*/\1/p' | sort -uV)
  echo " versions needed of: $(readelf -VW "$bin" | sed -n 's/.*File: \([^ ]*\) .*/\1/p' | sort -u | xargs)"
  defined=$(readelf -VW "$sysroot/usr/$gnu_type/lib/libc.so.6" | sed -n 's/.*Name: \(GLIBC_[0-9.]*\)$/\1/p' | sort -uV)
  judged " versions the oldest C library lacks" "$(comm -23 <(sort <<<"$versions") <(sort <<<"$defined") | xargs)" "" "none"
  newest=$(tail -n 1 <<<"$versions")
  at_most "${newest#GLIBC_}" "$(fact "$arch" ceiling)" && newest="at most GLIBC_$(fact "$arch" ceiling)"
  echo " newest version needed: $newest"
  # What it takes of the C library, by name, whether called or copied in.
  echo " symbols of the C library: $(readelf --dyn-syms -W "$bin" |
    awk '{ for (i = 8; i <= NF; i++) if ($i ~ /@/) { sub(/@.*/, "", $i); print $i } }' | LC_ALL=C sort -u | xargs)"
  # The start files' mark: the ABI tag that crt1.o gives, the oldest C library's.
  judged " ABI tag" "$(readelf -nW "$bin" | sed -n 's/^ *OS: //p')" \
    "$(readelf -nW "$sysroot/usr/$gnu_type/lib/Scrt1.o" | sed -n 's/^ *OS: //p')" "the oldest C library's Scrt1.o's"
  echo " sections: $(readelf -SW "$bin" | sed -n 's/^ *\[ *[0-9]*\] \(\.[^ ]*\) .*/\1/p' |
    grep -E '^\.(comment|symtab|debug.*|note.*|interp|dynamic)$' | LC_ALL=C sort | xargs)"
}
# The newest entry of a changelog in Debian's form, FILE: its lines, the
# items judged against packaging/changelog's newest entry.
describe_entry() { # FILE
  sed -n '1p' "$1" | sed 's/^/ changelog: /'
  judged " changelog items" "$(sed -n '2,/^ -- /{/^ -- /!p}' "$1" | items)" "$(source_items)" "packaging/changelog's newest"
  sed -n '/^ -- /{p;q}' "$1" | sed 's/^/ changelog:/'
}
# Each member of a tar listing on standard input: its mode, owner, time and path.
members() { awk '{ $3 = ""; print }' | sed 's/  */ /g; s/^/ /'; }

# DEB's Installed-Size against its payload, unpacked in ROOT. cpack counts
# each folder's own size (4096 on the file systems that build it) with the
# files' bytes; dpkg's rule, and the keyring package's, is a KiB a block
# of a file and one a folder or link. Either is named, anything else shown.
installed_size() { # DEB ROOT
  local files others installed bytes blocks
  files=$(find "$2" -path "$2/DEBIAN" -prune -o -type f -printf '%s\n')
  others=$(find "$2" -mindepth 1 -path "$2/DEBIAN" -prune -o ! -type f -print | wc -l)
  installed=$(dpkg-deb -f "$1" Installed-Size)
  bytes=$(awk '{ t += $1 } END { print t }' <<<"$files")
  blocks=$(awk '{ t += int(($1 + 1023) / 1024) } END { print t }' <<<"$files")
  if [ "$installed" = $(((bytes + 4096 * others + 1023) / 1024)) ]; then
    echo " Installed-Size: the payload's, as cpack counts it: its files' bytes and 4096 a folder"
  elif [ "$installed" = $((blocks + others)) ]; then
    echo " Installed-Size: the payload's, a KiB a file's block and one a folder or link"
  else
    echo " Installed-Size: $installed, not the payload's: $((blocks + others)) by dpkg's rule"
  fi
}
describe_deb() { # ARCH
  local arch=$1 deb name root
  name=$(fact "$arch" deb) deb=$out/$(fact "$arch" deb)
  need "$deb"
  root=$work/deb-$arch
  echo "$name:"
  echo " members: $(ar t "$deb" | xargs)"
  dpkg-deb -f "$deb" | grep -vE '^(Installed-Size|Depends):|^$' | sed 's/^/ /'
  dpkg-deb -x "$deb" "$root"
  dpkg-deb -e "$deb" "$root/DEBIAN"
  installed_size "$deb" "$root"
  judged " Depends" "$(dpkg-deb -f "$deb" Depends)" \
    "libc6 (>= $(readelf -VW "$root/usr/bin/sheetsize" | sed -n 's/.*Name: GLIBC_\([0-9.]*\) .*/\1/p' | sort -V | tail -n 1))" \
    "libc6 (>= the binary's newest GLIBC_ version)"
  judged " md5sums" "$(cat "$root/DEBIAN/md5sums")" "$(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum)" \
    "each file's"
  echo " control members: $(find "$root/DEBIAN" -mindepth 1 -printf '%f\n' | sort | xargs)"
  dpkg-deb --fsys-tarfile "$deb" | tar -tv --utc --full-time | members
  gzip -dc "$root/usr/share/doc/sheetsize/changelog.gz" >"$work/changelog-$arch"
  describe_entry "$work/changelog-$arch"
  echo " page: $(gzip -dc "$root/usr/share/man/man1/sheetsize.1.gz" | grep -m 1 '^\.TH ')"
  echo " binary:"
  describe_binary "$root/usr/bin/sheetsize" "$arch"
}
deb_values() { # ARCH
  common_values "deb-$1"
  value "deb-$1" @ARCH@ "$1"
  value "deb-$1" @GNU_TYPE@ "$(fact "$1" gnu_type)"
  value "deb-$1" "GLIBC_@CEILING@" "GLIBC_$(fact "$1" ceiling)"
  value "deb-$1" "@BYTE_ORDER@ endian" "$(fact "$1" byte_order) endian"
  value "deb-$1" "class: ELF@BITS@" "class: ELF$(dpkg-architecture -a"$1" -qDEB_HOST_ARCH_BITS 2>/dev/null)"
}

# The tags of rpm's header that a user, rpm or dnf reads. Left out: the
# signature's time (the signing's) and the header's and payload's digests
# and sizes, which the payload sets; the file class, which names the
# binary's build id.
rpm_tags="NAME EPOCHNUM VERSION RELEASE ARCH OS PLATFORM SUMMARY LICENSE GROUP VENDOR PACKAGER URL BUILDHOST BUILDTIME
SOURCERPM RPMVERSION OPTFLAGS ENCODING PAYLOADFORMAT PAYLOADCOMPRESSOR PAYLOADFLAGS PREFIXES PREIN POSTIN PREUN POSTUN"
describe_rpm() { # ARCH
  local arch=$1 rpm name root sizes signature
  name=$(fact "$arch" rpm) rpm=$out/$(fact "$arch" rpm)
  need "$rpm"
  q() { rpm -qp --qf "$1" "$rpm" 2>/dev/null; }
  echo "$name:"
  # One query for all, a line each.
  q "$(for tag in $rpm_tags; do printf ' %s: %%{%s}\\n' "$tag" "$tag"; done)"
  q '%{DESCRIPTION}\n' | sed 's/^/ DESCRIPTION: /'
  sizes=$(q '[%{FILESIZES}\n]' | awk "{ t += \$1 } END { print t }")
  judged " SIZE" "$(q '%{SIZE}')" "$sizes" "its files' bytes"
  q '[ PROVIDES: %{PROVIDENEVRS}\n]'
  q '[ REQUIRES: %{REQUIRENEVRS}\n]' | grep -v 'GLIBC_'
  root=$work/rpm-$arch
  mkdir "$root"
  rpm2cpio "$rpm" >"$root.cpio"
  (cd "$root" && cpio -idm --quiet <"$root.cpio")
  judged " REQUIRES of GLIBC_" "$(q '[%{REQUIRENEVRS}\n]' | sed -n 's/^libc\.so\.6(\(GLIBC_[0-9.]*\))(64bit)$/\1/p' | sort -uV | xargs)" \
    "$(readelf -VW "$root/usr/bin/sheetsize" | sed -n 's/.*Name: \(GLIBC_[0-9.]*\) .*/\1/p' | sort -uV | xargs)" \
    "libc.so.6(V)(64bit) for each version V that the binary needs"
  for tag in CONFLICTS OBSOLETES RECOMMENDS SUGGESTS SUPPLEMENTS ENHANCES; do
    q "[ $tag: %{${tag%S}NEVRS}\n]"
  done
  signature=$(q '%{RSAHEADER:pgpsig}')
  [ "$signature" = '(none)' ] || signature="${signature%%,*}, key ID ${signature##* }"
  echo " signature: $signature"
  q '[ %{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEMTIMES:date} %{FILEFLAGS:fflags} %{FILENAMES}%{FILELINKTOS}\n]' |
    sed 's/  */ /g'
  judged " files' digests" "$(q '[%{FILEDIGESTS} %{FILENAMES}\n]' | grep -v '^ ')" \
    "$(cd "$root" && find . -type f | sed 's/^\.//' | LC_ALL=C sort | while read -r f; do echo "$(sha256sum <".$f" | cut -d ' ' -f 1) $f"; done | sort -k 2)" \
    "sha256 of each file"
  local entry=$work/rpm-changelog-$arch
  q '%{CHANGELOGTIME:date}|%{CHANGELOGNAME}\n' | sed 's/^/ newest change: /'
  q '%{CHANGELOGTEXT}\n' >"$entry"
  judged " newest change's text" "$(items <"$entry")" "$(source_items)" "packaging/changelog's newest entry"
  echo " page: $(gzip -dc "$root/usr/share/man/man1/sheetsize.1.gz" | grep -m 1 '^\.TH ')"
  echo " binary:"
  describe_binary "$root/usr/bin/sheetsize" "$arch"
}
rpm_values() { # ARCH
  local kind=rpm-$1 rpm_arch
  rpm_arch=$(fact "$1" rpm_arch)
  common_values "$kind"
  value "$kind" @GNU_TYPE@ "$(fact "$1" gnu_type)"
  value "$kind" @RPM_ARCH@ "$rpm_arch"
  value "$kind" "(@RPM_ISA@)" "$(rpm --target="$rpm_arch" --eval '%{_isa}' 2>/dev/null)"
  # The vendor in it is rpm's build's, "debian" or "vendor".
  value "$kind" "PLATFORM: @RPM_PLATFORM@" "PLATFORM: $(rpm --target="$rpm_arch" --eval '%{_target_platform}' 2>/dev/null)"
  value "$kind" "GLIBC_@CEILING@" "GLIBC_$(fact "$1" ceiling)"
  value "$kind" "@BYTE_ORDER@ endian" "$(fact "$1" byte_order) endian"
  value "$kind" "class: ELF@BITS@" "class: ELF$(dpkg-architecture -a"$1" -qDEB_HOST_ARCH_BITS 2>/dev/null)"
  value "$kind" "RELEASE: @RPM_RELEASE@" "RELEASE: $rpm_release"
  value "$kind" "@VERSION@-@RPM_RELEASE@" "$version-$rpm_release"
  value "$kind" "RPMVERSION: @RPM_VERSION@" "RPMVERSION: $(tool_version rpm)"
  # Signed with the release's key, whose long ID the header names.
  value "$kind" "signature: @RPM_SIGNATURE@" "signature: $(rpm_signature)"
}
rpm_signature() {
  local id
  [ -n "$signing_key" ] || { echo '(none)' && return; }
  id=$(gpg --batch --with-colons --show-keys "$out/$public_key" 2>/dev/null | awk -F: '$1 == "pub" || $1 == "sub" { print tolower($5) }' |
    while read -r k; do rpm -qp --qf '%{RSAHEADER:pgpsig}\n' "$out/$(fact "${rpm_arches[0]}" rpm)" 2>/dev/null | grep -qF "$k" && echo "$k"; done)
  echo "RSA/SHA512, key ID ${id:-of no key of $public_key}"
}
# A tool's upstream version, as the record names its Debian package: the
# release's Debian's, whichever that was. A partial release has no record;
# it is checked where it was built.
tool_version() { # PACKAGE
  local v
  if [ -f "$out/$record" ]; then
    v=$(sed -n "s/^ $1 (= \(.*\))$/\1/p" "$out/$record")
  else
    v=$(dpkg-query -W -f '${Version}' "$1")
  fi
  v=${v#*:}
  echo "${v%%[-+~]*}"
}

describe_tarball() {
  local listing tracked
  need "$out/$tarball"
  echo "$tarball:"
  echo " compression: $(od -An -tx1 -N4 "$out/$tarball" | xargs), mtime $(od -An -tu4 -j4 -N4 "$out/$tarball" | xargs), $(od -An -tx1 -j9 -N1 "$out/$tarball" | xargs) as its system"
  # tar's magic, from a file: head would end gzip with SIGPIPE.
  gzip -dc "$out/$tarball" >"$work/tarball.tar"
  echo " format: $(od -An -c -j257 -N8 "$work/tarball.tar" | xargs)"
  listing=$(tar -tv --numeric-owner --utc --full-time -f "$work/tarball.tar")
  echo " owners: $(awk '{ print $2 }' <<<"$listing" | sort -u | xargs)"
  echo " times: $(awk '{ print $4, $5 }' <<<"$listing" | sort -u | xargs)"
  # The members and their modes are the commit's, 755 where git marks a file
  # executable; or, built from no checkout, the source tree's files.
  if is_checkout "$source_dir"; then
    tracked=$(git -C "$source_dir" ls-tree -r "$(cat "$inputs/commit")" |
      awk -v p="$prefix/" '{ m = $1 == "100755" ? "-rwxr-xr-x" : $1 == "100644" ? "-rw-r--r--" : $1; print m, p $4 }')
  else
    tracked=$(cd "$source_dir" && tree_files | while read -r f; do
      if [ -x "$f" ]; then echo "-rwxr-xr-x $prefix/$f"; else echo "-rw-r--r-- $prefix/$f"; fi
    done)
  fi
  judged " members" "$(awk '{ print $1, $6 }' <<<"$listing")" "$tracked" "the release's files, 755 where they are executable, else 644"
}

describe_release() {
  local sums=$out/$checksums fetched
  # Beside the sysroots, which the facts name wherever a check's out lies.
  fetched=$(dirname "$(dirname "$(fact "${architectures%% *}" sysroot)")")/debs
  need "$sums" "$out/$record"
  echo "$checksums:"
  sed 's/^[0-9a-f]*  / /' "$sums"
  judged " sums" "$(cat "$sums")" "$(cd "$out" && while read -r _ f; do sha256sum -- "$f"; done <"$sums")" "the files'"
  echo "$record:"
  echo " fields: $(sed -n 's/^\([^ ][^:]*\):.*/\1/p' "$out/$record" | xargs)"
  grep -E '^(Source|Version|Maintainer|Release-Time|Build-Host):' "$out/$record" | sed 's/^/ /'
  judged " Commit" "$(sed -n 's/^Commit: //p' "$out/$record")" "$(cat "$inputs/commit")" "the release's commit"
  # The versions are the record's own, which the other files' are judged by.
  sed -n '/^Build-Tools:$/,/^Fetched:$/p' "$out/$record" | sed 's/ (= [^)]*)$/ (= its version)/; s/^/ /'
  # What was fetched, from the mirror's state: the names and sums of the files kept.
  judged " Fetched" "$(sed -n '/^Fetched:$/,${/^ /p}' "$out/$record" | sed 's/^ //')" \
    "$(cd "$fetched" && sha256sum -- *.deb | LC_ALL=C sort -k 2)" "the files that the build fetched"
  sed -n '/^Fetched:$/,${/^ /p}' "$out/$record" | sed 's/^ [0-9a-f]*  \([a-z0-9+.-]*\)_.*_\([a-z0-9]*\)\.deb$/ fetched: \1 \2/' | sort
}
release_values() {
  common_values release
  # The record's build host is this machine, which builds and checks the release.
  # shellcheck source=/dev/null # the machine's own
  value release "Build-Host: @BUILD_HOST@" "Build-Host: $(. /etc/os-release && echo "$ID $VERSION_ID ($VERSION_CODENAME)") $(dpkg --print-architecture)"
  # The host's compiler is of a package that Debian names g++-N, or from
  # Debian 13 g++-N-TRIPLET; the cross compilers g++-N-TRIPLET.
  local host gxx major
  host=$(dpkg --print-architecture)
  gxx=$(dpkg-query -S "$(readlink -f "$(command -v "$(fact "$host" gnu_type)-g++")")" | sed -n '1s/:.*//p' | cut -d , -f 1)
  major=${gxx#g++-} && major=${major%%-*}
  value release " @HOST_COMPILER@ (= its version)" " $gxx (= its version)"
  value release "g++-@GCC_MAJOR@" "g++-$major"
  value release "libstdc++-@GCC_MAJOR@" "libstdc++-$major"
  value release "@VERSION@-@RPM_RELEASE@." "$version-$rpm_release."
}

# A key file's form: armored, binary OpenPGP, a keybox or else its first bytes.
key_form() { # FILE
  if [ "$(head -c 36 "$1" | tr -d '\0')" = "-----BEGIN PGP PUBLIC KEY BLOCK-----" ]; then
    echo armored
  else
    case $(od -An -tx1 -N1 "$1" | xargs) in
      98 | 99 | c6) echo binary ;;
      *) echo "neither: $(od -An -tx1 -N4 "$1" | xargs)" ;;
    esac
  fi
}
describe_repository() { # REPO
  local repo=$1 dist=$1/deb/dists/stable f arch
  echo "repository:"
  (cd "$repo" && find . \( -path '*/by-hash/*' -o -path '*/repodata/*' \) -prune -o -printf ' %M %p\n' | LC_ALL=C sort -k 2)
  for f in sheetsize.sources sheetsize.repo; do sed "s/^/ $f: /" "$repo/$f"; done
  for f in sheetsize-archive-keyring.gpg sheetsize-archive-keyring.asc; do
    echo " $f: $(key_form "$repo/$f"), keys $(gpg --batch --with-colons --show-keys "$repo/$f" 2>/dev/null |
      awk -F: '$1 == "pub" { p = 1 } $1 == "fpr" && p { print $10; p = 0 }' | LC_ALL=C sort | xargs)"
  done
  echo " Release:"
  grep -v '^ ' "$dist/Release" | sed 's/^/  /'
  sed -n '/^SHA256:$/,/^[^ ]/s/^ [0-9a-f]* *[0-9]* / /p' "$dist/Release" | sed 's/^/  /'
  judged "  the sums" "$(sed -n '/^SHA256:$/,/^[^ ]/s/^ //p' "$dist/Release" | awk '{ print $1, $2, $3 }')" \
    "$(sed -n '/^SHA256:$/,/^[^ ]/s/^ //p' "$dist/Release" | while read -r _ _ p; do echo "$(sha256sum <"$dist/$p" | cut -d ' ' -f 1) $(wc -c <"$dist/$p") $p"; done)" \
    "the files'"
  judged "  by-hash" "$(cd "$dist" && find . -path '*/by-hash/SHA256/*' | LC_ALL=C sort)" \
    "$(cd "$dist" && for p in main/*/Packages*; do echo "./${p%/*}/by-hash/SHA256/$(sha256sum <"$p" | cut -d ' ' -f 1)"; done | LC_ALL=C sort)" \
    "each index under its sum"
  echo "  InRelease: $(head -n 1 "$dist/InRelease")"
  echo "  Release.gpg: $(head -n 1 "$dist/Release.gpg")"
  for arch in $architectures; do
    echo " binary-$arch/Packages:"
    f=$dist/main/binary-$arch/Packages
    judged "  gz and xz" "$(gzip -dc "$f.gz" | cmp -s - "$f" && xz -dc "$f.xz" | cmp -s - "$f" && echo same)" same "the same"
    awk '/^(Size|SHA256|Installed-Size|Depends):/ { next } { print "  " $0 }' "$f"
    awk -v RS= -F '\n' '{ for (i = 1; i <= NF; i++) { split($i, kv, ": "); v[kv[1]] = kv[2] } print v["Filename"], v["Size"], v["SHA256"], v["Installed-Size"], v["Depends"] }' "$f" |
      while read -r path size sum installed depends; do
        judged "  $path's size and sum" "$size $sum" "$(wc -c <"$repo/deb/$path") $(sha256sum <"$repo/deb/$path" | cut -d ' ' -f 1)" "the file's"
        judged "  $path's Installed-Size and Depends" "$installed $depends" \
          "$(dpkg-deb -f "$repo/deb/$path" Installed-Size) $(dpkg-deb -f "$repo/deb/$path" Depends)" "the package's"
      done
  done
  f=$repo/rpm/repodata/repomd.xml
  echo " repomd.xml: $(grep -o '<data type="[a-z]*">' "$f" | xargs), revision $(sed -n 's/.*<revision>\(.*\)<\/revision>.*/\1/p' "$f"), timestamps $(grep -o '<timestamp>[0-9]*</timestamp>' "$f" | sort -u | xargs)"
  echo " repomd.xml.asc: $(head -n 1 "$f.asc")"
  judged " primary.xml" "$(gzip -dc "$repo"/rpm/repodata/*-primary.xml.gz | grep -o '<checksum type="sha256" pkgid="YES">[0-9a-f]*</checksum>' | sed 's/<[^>]*>//g' | sort)" \
    "$(sha256sum "$repo"/rpm/*.rpm | cut -d ' ' -f 1 | sort)" "each .rpm's sum"
  f=$repo/deb/pool/main/sheetsize-archive-keyring_${version}_all.deb
  echo " ${f##*/}:"
  dpkg-deb -f "$f" | grep -v '^Installed-Size:' | sed 's/^/  /'
  rm -rf "$work/keyring-package"
  dpkg-deb -x "$f" "$work/keyring-package"
  installed_size "$f" "$work/keyring-package" | sed 's/^/ /'
  dpkg-deb --fsys-tarfile "$f" | tar -tv --utc --full-time | members | sed 's/^/ /'
  judged "  keys" "$(dpkg-deb --fsys-tarfile "$f" | tar -xO ./usr/share/keyrings/sheetsize-archive-keyring.pgp | sha256sum)" \
    "$(sha256sum <"$repo/sheetsize-archive-keyring.gpg")" "sheetsize-archive-keyring.gpg's"
}
repository_values() { # KIND URL KEYS
  common_values "$1"
  value "$1" @URL@ "${2%"${2##*[!/]}"}"
  value "$1" "@VERSION@-@RPM_RELEASE@." "$version-$rpm_release."
  value "$1" "keys @KEYS@" "keys $(tr ' ' '\n' <<<"$3" | grep . | LC_ALL=C sort | xargs)"
}
# The repository of the release's files as the release's steps make it,
# signed with a throwaway key A, naming a key B as next.
made_repository() {
  local a b f url=https://repository.example.invalid/sheetsize packages=()
  a=$(new_key 'sheetsize description A <a@example.invalid>' rsa3072)
  b=$(new_key 'sheetsize description B <b@example.invalid>' rsa3072)
  for f in $files; do
    case $f in *.deb | *.rpm) packages+=("$(as_made "$f")") ;; esac
  done
  (unset SOURCE_DATE_EPOCH && make_repository "$work/repository" "$version" "$url" "$a" "$b" "${packages[@]}")
  describe_repository "$work/repository" >"$work/actual/repository-made"
  repository_values repository-made "$url" "$a $b"
}

# The description of each kind into $work/actual, its values beside it.
rpm_arches=()
for arch in $architectures; do [ -z "$(fact "$arch" rpm)" ] || rpm_arches+=("$arch"); done
for arch in $architectures; do
  describe_deb "$arch" >"$work/actual/deb-$arch"
  deb_values "$arch"
  [ -z "$(fact "$arch" rpm)" ] || { describe_rpm "$arch" >"$work/actual/rpm-$arch" && rpm_values "$arch"; }
done
describe_tarball >"$work/actual/tarball"
common_values tarball
if [ "$decided" = release ]; then
  describe_release >"$work/actual/release"
  release_values
  made_repository
  if [ -n "$signing_key" ]; then
    keys=$(gpg --batch --with-colons --show-keys "$out/$public_key" 2>/dev/null | awk -F: '$1 == "fpr" && !s { print $10 } $1 == "pub" { s = 0 } $1 == "sub" { s = 1 }')
    repository_values repository-release "$repository_url" "$keys $next_keys"
    describe_repository "$repository" >"$work/actual/repository-release"
  fi
else
  echo "$why: its packages and tarball alone are described"
fi

# Each description's template: a kind's, deb or rpm, is one for every architecture.
template_of() { local k=${1##*/}; echo "$templates/${k%%-*}.in"; } # DESCRIPTION

if [ "$mode" = write ]; then
  mkdir "$work/written"
  for d in "$work"/actual/*; do
    t=$work/written/$(basename "$(template_of "$d")")
    unexpand "$d" "$work/values/${d##*/}" >"$d.in"
    if [ -e "$t" ]; then
      diff -u "$t" "$d.in" >"$work/kinds.diff" || die "${d##*/} gives another template than the other architectures of its kind: $(cat "$work/kinds.diff")"
    else
      cp "$d.in" "$t"
    fi
    expand "$t" "$work/values/${d##*/}" | diff -u - "$d" >"$work/again.diff" ||
      die "the template of ${d##*/} does not give its description again (a placeholder's value is elsewhere in it): $(cat "$work/again.diff")"
  done
  mkdir -p "$templates"
  for t in "$work"/written/*.in; do
    { printf '%s\n' "# SPDX-License-Identifier: MIT" \
      "# What tests/package/describe.sh describes, its placeholders filled from their sources:" \
      "# made by describe.sh --write FACTS, to be reviewed as a diff, never edited by hand."
      cat "$t"; } >"$templates/${t##*/}"
  done
  echo "wrote $(cd "$work/written" && echo *.in) in $templates: review its diff, and commit it"
  exit 0
fi
for d in "$work"/actual/*; do
  t=$(template_of "$d")
  [ -f "$t" ] || { fail "$t is missing: write it with bash tests/package/describe.sh --write FACTS" && continue; }
  # The template without its header.
  sed '1,/^[^#]/{/^#/d}' "$t" >"$work/template"
  expand "$work/template" "$work/values/${d##*/}" >"$work/expected/${d##*/}"
  if diff -u --label "expected ${d##*/}" --label "actual ${d##*/}" "$work/expected/${d##*/}" "$d" >"$work/${d##*/}.diff"; then
    echo "${d##*/}: as ${t#"$source_dir"/} expects, $(wc -l <"$d") lines"
  else
    fail "${d##*/} differs from ${t#"$source_dir"/}:
$(cat "$work/${d##*/}.diff")"
  fi
done
exit $status
