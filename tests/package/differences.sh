# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154 # work, the scratch folder that common.sh makes
# Sourced, after common.sh, by the checks that find two release files
# different: what differs, member and field, so that no one has to dig it
# out of the two files by hand.
# differences prints, for NAME as HERE and as THERE (the rebuild's), one
# line per difference, NAME: MEMBER: FIELD, the first 20, and a short diff
# under a text member whose content differs. A .deb is compared by its ar
# members' headers, its control fields, and its control and data members'
# files; an .rpm by every header tag, file by file where a tag is one (with
# --unsigned, without the tags of the signature header); a .tar.gz by its
# gzip header and members; a .gz or .xz by what it holds; anything else as
# text. What it cannot read, or a tool that it lacks, it says; it never
# fails, as its caller fails already.
differences_shown=20
differences() { # [--unsigned] NAME HERE THERE
  local unsigned='' name kind tool dir side file found member field message
  [ "$1" != --unsigned ] || { unsigned=yes && shift; }
  name=$1
  case $name in
    *.deb) kind=deb ;;
    *.rpm) kind=rpm ;;
    *.tar.gz) kind=tarball ;;
    *.gz | *.xz) kind=compressed ;;
    *) kind=text ;;
  esac
  for tool in $(differences_tools "$kind"); do
    command -v "$tool" >/dev/null || { echo "$name: cannot compare: $tool is not installed"; return 0; }
  done
  for file in "$2" "$3"; do
    if [ ! -f "$file" ] || [ ! -r "$file" ]; then
      echo "$name: cannot compare: $file cannot be read"
      return 0
    fi
  done
  dir=$(mktemp -d "$work/differences.XXXXXX") || { echo "$name: cannot compare: no scratch folder"; return 0; }
  if [ "$kind" = text ]; then
    text_differences "$name" "$2" "$3" "$dir"
    return 0
  fi
  for side in here there; do
    file=$2
    [ "$side" = here ] || file=$3
    mkdir "$dir/$side" || { echo "$name: cannot compare: no scratch folder"; return 0; }
    : >"$dir/$side/facts"
    : >"$dir/$side/paths"
    "${kind}_facts" "$file" "$dir/$side" "$unsigned" 2>"$dir/$side/error" || {
      echo "$name: cannot compare: reading $file failed: $(head -n 3 "$dir/$side/error" | tr '\n' ' ' | grep . || echo 'no reason given')"
      return 0
    }
  done
  found=$dir/found
  compare_facts "$dir/here/facts" "$dir/there/facts" "$dir/unsorted" >"$found" ||
    { echo "$name: cannot compare: awk fails on the lists of its members"; return 0; }
  if [ ! -s "$found" ]; then
    if cmp -s "$2" "$3"; then
      echo "$name: no difference: the two are the same byte for byte"
    else
      echo "$name: no member or field that this compares differs, yet the bytes do"
    fi
    return 0
  fi
  while IFS=$'\t' read -r member field message; do
    echo "$name: $member: $message"
    case $field in content | FILEDIGESTS) member_diff "$dir" "$member" ;; esac
  done < <(head -n "$differences_shown" "$found")
  [ "$(wc -l <"$found")" -le "$differences_shown" ] ||
    echo "$name: and $(($(wc -l <"$found") - differences_shown)) more differences, not shown"
}
differences_tools() { # KIND
  case $1 in
    deb) echo dpkg-deb tar dd od sha256sum gzip cmp ;;
    rpm) echo rpm rpm2cpio cpio od sha256sum gzip cmp ;;
    tarball) echo gzip tar od sha256sum cmp ;;
    compressed) echo gzip xz od sha256sum cmp ;;
    text) echo diff sha256sum ;;
  esac
}

# HERE against THERE, as text: a unified diff, cut to 40 lines; or, where
# either is binary, their sizes and sums.
text_differences() { # NAME HERE THERE DIR
  local rc=0 lines
  if grep -qI '' "$2" && grep -qI '' "$3"; then
    diff -u "$2" "$3" >"$4/diff" || rc=$?
    [ "$rc" = 1 ] || { echo "$1: cannot compare: diff ends with status $rc"; return 0; }
    echo "$1: lines differ, - here, + in the rebuild:"
    sed -n '3,42s/^/    /p' "$4/diff"
    lines=$(wc -l <"$4/diff")
    [ "$lines" -le 42 ] || echo "$1: and $((lines - 42)) more lines of the diff, not shown"
  else
    echo "$1: size $(wc -c <"$2") here, $(wc -c <"$3") in the rebuild"
    echo "$1: sha256 $(sha256sum <"$2" | cut -c 1-16) here, $(sha256sum <"$3" | cut -c 1-16) in the rebuild"
  fi
}

# The facts of a file, one a line in DIR/facts, MEMBER<TAB>FIELD<TAB>VALUE,
# and in DIR/paths where each member's content was unpacked, MEMBER<TAB>PATH.
# Each fails, or writes to standard error, where it cannot read its file.
deb_facts() { # DEB DIR
  ar_facts "$1" >>"$2/facts" || return 1
  dpkg-deb -f "$1" >"$2/control" || return 1
  awk -F '\t' 'function flush() { if (field != "") print "control\t" field "\t" value }
    /^[^ \t]/ { flush(); field = $0; sub(/:.*/, "", field); value = $0; sub(/^[^:]*: ?/, "", value); next }
    { value = value "\\n" substr($0, 2) }
    END { flush() }' "$2/control" >>"$2/facts" || return 1
  dpkg-deb --ctrl-tarfile "$1" >"$2/control.tar" || return 1
  tar_facts control.tar "$2/control.tar" "$2/control.tree" "$2" || return 1
  dpkg-deb --fsys-tarfile "$1" >"$2/data.tar" || return 1
  tar_facts data "$2/data.tar" "$2/data.tree" "$2"
}
# The ar members' headers, from the ar format: after the 8-byte magic,
# each member's 60-byte header and content, padded to an even size.
ar_facts() { # FILE
  local end at=8 index=0 header member mtime owner group mode size
  [ "$(head -c 8 "$1")" = '!<arch>' ] || { echo "no ar archive" >&2; return 1; }
  end=$(stat -L -c %s "$1") || return 1
  while [ "$at" -lt "$end" ]; do
    header=$(dd if="$1" iflag=skip_bytes,count_bytes skip="$at" count=60 status=none) || return 1
    [[ ${#header} = 59 && ${header:58:1} = '`' ]] || { echo "no ar member header at byte $at" >&2; return 1; }
    member=${header:0:16}
    member="ar: ${member%%/*}" member=${member%"${member##*[! ]}"}
    read -r mtime owner group mode size <<<"${header:16:12} ${header:28:6} ${header:34:6} ${header:40:8} ${header:48:10}"
    [[ $mtime =~ ^[0-9]+$ && $owner =~ ^[0-9]+$ && $group =~ ^[0-9]+$ && $size =~ ^[0-9]+$ ]] ||
      { echo "no numbers in the ar member header at byte $at" >&2; return 1; }
    size=$((10#$size)) index=$((index + 1))
    printf '%s\t%s\t%s\n' "$member" position "$index" "$member" mtime "$(date -u -d "@$((10#$mtime))" '+%Y-%m-%d %H:%M:%S')" \
      "$member" owner "$((10#$owner))/$((10#$group))" "$member" mode "$mode" "$member" size "$size"
    printf '%s\tsha256\t%s\n' "$member" \
      "$(dd if="$1" iflag=skip_bytes,count_bytes skip=$((at + 60)) count="$size" status=none | sha256sum | cut -c 1-16)"
    at=$((at + 60 + size + size % 2))
  done
}
# A tar file's members as LABEL: MEMBER, each with its mode, owner, size,
# time and link, unpacked into TREE for their content.
tar_facts() { # LABEL TAR TREE DIR
  local member path
  tar -tv --utc --full-time -f "$2" >"$3.list" || return 1
  awk -v label="$1" '{
      if (!match($0, /^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ /)) { print "cannot read: " $0 > "/dev/stderr"; exit 1 }
      path = substr($0, RLENGTH + 1); link = ""
      if ($1 ~ /^l/ && (i = index(path, " -> ")) > 0) { link = substr(path, i + 4); path = substr(path, 1, i - 1) }
      else if ((i = index(path, " link to ")) > 0) { link = "hard link to " substr(path, i + 9); path = substr(path, 1, i - 1) }
      m = label ": " path
      print m "\tmode\t" $1; print m "\towner\t" $2; print m "\tsize\t" $3; print m "\tmtime\t" $4 " " $5
      if (link != "") print m "\tlink\t" link
      if ($1 ~ /^-/ && link == "") print path > "/dev/fd/3"
    }' "$3.list" >>"$4/facts" 3>"$3.files" || return 1
  mkdir "$3" && tar -x --no-same-owner --warning=no-timestamp -f "$2" -C "$3" || return 1
  while IFS= read -r path; do
    member="$1: $path"
    content_facts "$member" "$3/$path" "$4" || return 1
  done <"$3.files"
}
# A member's content: its sum, and where it is gzip, its header too.
content_facts() { # MEMBER FILE DIR
  local sum
  sum=$(sha256sum <"$2") || return 1
  printf '%s\tcontent\t%s\n' "$1" "${sum:0:16}" >>"$3/facts"
  printf '%s\t%s\n' "$1" "$2" >>"$3/paths"
  case $2 in *.gz) gzip_facts "$1" "$2" >>"$3/facts" ;; esac
}
# The fixed part of a gzip header: its flags, time, extra flags and OS;
# and the name stored in it, which gzip -n leaves out.
gzip_facts() { # MEMBER FILE
  local bytes stored=''
  # shellcheck disable=SC2207 # ten numbers
  bytes=($(od -An -tu1 -N 10 "$2")) || return 1
  [[ ${#bytes[@]} = 10 && "${bytes[0]} ${bytes[1]}" = '31 139' ]] || { echo "$2: no gzip header" >&2; return 1; }
  if [ $((bytes[3] & 12)) = 8 ]; then
    stored=$(dd if="$2" iflag=skip_bytes,count_bytes skip=10 count=256 status=none | tr '\0' '\n' | sed -n 1p) || return 1
  fi
  printf '%s\t%s\t%s\n' "$1" "gzip flags" "${bytes[3]}" "$1" "gzip extra flags" "${bytes[8]}" "$1" "gzip OS" "${bytes[9]}" \
    "$1" "gzip mtime" "$(date -u -d "@$((bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24))" '+%Y-%m-%d %H:%M:%S')"
  [ -z "$stored" ] || printf '%s\tgzip name\t%s\n' "$1" "$stored"
}
tarball_facts() { # TARBALL DIR
  gzip_facts "gzip header" "$1" | sed 's/\tgzip /\t/' >>"$2/facts" || return 1
  gzip -dc "$1" >"$2/tar" || return 1
  tar_facts tar "$2/tar" "$2/tree" "$2"
}
compressed_facts() { # FILE DIR
  case $1 in
    *.gz) gzip_facts "gzip header" "$1" | sed 's/\tgzip /\t/' >>"$2/facts" && gzip -dc "$1" >"$2/content" ;;
    *) xz -dc "$1" >"$2/content" ;;
  esac || return 1
  content_facts uncompressed "$2/content" "$2"
}
# Every tag that rpm knows, each file's tags as that file's: the tags
# derived from others (the one-letter ones, the file names' parts, the
# names with version, the sums' other names) and the immutable region,
# which holds all the rest, are left out.
rpm_facts() { # RPM DIR [UNSIGNED]
  local tags tag format='' us=$'\x1f' rs=$'\x1e'
  tags=$(rpm --querytags) || return 1
  for tag in $tags; do
    case $tag in
      ? | FILEMD5S | BASENAMES | DIRNAMES | DIRINDEXES | ORIG* | INSTFILENAMES | OLDFILENAMES | HEADERIMMUTABLE | \
        N[EV]* | EVR | HDRID | PKGID | LONGSIGSIZE) continue ;;
      SIG* | RSAHEADER | DSAHEADER | SHA1HEADER | SHA256HEADER | HEADERSIGNATURES)
        [ -z "${3-}" ] || continue ;;
    esac
    case $tag in
      FILEMODES) format+="$tag${us}[%{$tag:octal}$us]$rs" ;;
      FILEFLAGS) format+="$tag${us}[%{$tag:fflags}$us]$rs" ;;
      *) format+="$tag${us}[%{$tag}$us]$rs" ;;
    esac
  done
  # rpm ends with status 0 on a format that it cannot read, and says so.
  rpm -qp --qf "$format" "$1" >"$2/tags" 2>"$2/rpm.log" || { cat "$2/rpm.log" >&2; return 1; }
  [ ! -s "$2/rpm.log" ] || { cat "$2/rpm.log" >&2; return 1; }
  awk -v RS="$rs" -F "$us" '
    function show(tag, v) { return tag ~ /TIMES?$/ && v ~ /^[0-9]+$/ ? strftime("%Y-%m-%d %H:%M:%S", v, 1) : v }
    NF > 1 { gsub(/\n/, "\\n"); gsub(/\t/, " "); n[$1] = NF - 2; for (i = 2; i < NF; i++) v[$1, i - 1] = $i; order[++tags] = $1 }
    END {
      for (t = 1; t <= tags; t++) {
        tag = order[t]
        if (tag == "FILENAMES") continue
        if (tag ~ /FILE/ && n[tag] == n["FILENAMES"]) {
          for (i = 1; i <= n[tag]; i++) if (v[tag, i] != "") print "files: " v["FILENAMES", i] "\t" tag "\t" show(tag, v[tag, i])
          continue
        }
        value = ""
        for (i = 1; i <= n[tag]; i++) value = value (i > 1 ? ", " : "") show(tag, v[tag, i])
        if (value != "") print "header\t" tag "\t" value
      }
    }' "$2/tags" >>"$2/facts" || return 1
  mkdir "$2/tree" && rpm2cpio - <"$1" | (cd "$2/tree" && cpio -idm --quiet --no-absolute-filenames) || return 1
  awk -F '\t' -v tree="$2/tree" '$2 == "FILEDIGESTS" { print $1 "\t" tree "/" substr($1, 8) }' "$2/facts" >>"$2/paths"
}

# What differs between two lists of facts, member by member, in the first's
# order and then the second's: MEMBER<TAB>FIELD<TAB>what, once (FIELD -)
# for a member on one side only.
compare_facts() { # HERE THERE UNSORTED
  awk -F '\t' '
    function show(v) { return v == "" ? "none" : length(v) > 100 ? substr(v, 1, 100) "..." : v }
    function put(m, line) { if (!(m in at)) at[m] = ++members; print at[m] "\t" ++lines "\t" line }
    FNR == NR { key = $1 FS $2; here[key] = $3; order[++n] = key; mine[$1] = 1; if (!($1 in at)) at[$1] = ++members; next }
    { key = $1 FS $2; there[key] = $3; theirs[$1] = 1; if (!(key in here)) extra[++m] = key }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]; split(k, p, FS)
        if (!(p[1] in theirs)) { if (!(p[1] in told)) put(p[1], p[1] "\t-\there only, not in the rebuild"); told[p[1]] = 1 }
        else if (!(k in there) || here[k] != there[k]) put(p[1], k "\t" p[2] " " show(here[k]) " here, " show(there[k]) " in the rebuild")
      }
      for (i = 1; i <= m; i++) {
        k = extra[i]; split(k, p, FS)
        if (!(p[1] in mine)) { if (!(p[1] in told)) put(p[1], p[1] "\t-\tonly in the rebuild"); told[p[1]] = 1 }
        else put(p[1], k "\t" p[2] " none here, " show(there[k]) " in the rebuild")
      }
    }' "$1" "$2" >"$3" || return 1
  sort -t "$(printf '\t')" -k 1,1n -k 2,2n "$3" | cut -f 3-
}
# The first lines of a diff of MEMBER's content, where it is text on both
# sides (a .gz member's uncompressed).
member_diff() { # DIR MEMBER
  local side path rc=0 pair=()
  for side in here there; do
    path=$(awk -F '\t' -v m="$2" '$1 == m { print $2; exit }' "$1/$side/paths")
    [ -n "$path" ] || return 0
    case $path in
      *.gz) gzip -dc "$path" >"$1/$side/member" 2>/dev/null || return 0 ;;
      *) cp "$path" "$1/$side/member" || return 0 ;;
    esac
    grep -qI '' "$1/$side/member" || return 0
    pair+=("$1/$side/member")
  done
  diff -u "${pair[@]}" >"$1/member.diff" || rc=$?
  [ "$rc" = 1 ] || return 0
  sed -n '3,10s/^/    /p' "$1/member.diff"
}
