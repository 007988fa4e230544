#!/bin/sh
# SPDX-License-Identifier: MIT
# No paragraph of the documents runs over 8 lines, so that each says one
# thing and a reader finds it. A paragraph is a run of lines up to a blank
# line, a heading, a table row, a comment line or a code fence; each list
# item is one of its own. Tables and code blocks are not paragraphs. Each
# FILE, under SOURCE_DIR, must be readable, close its code fences and have
# a paragraph at all: a check that reads nothing proves nothing. The FILEs
# are the tree's Markdown documents, each: one left out would go unread.
# Usage: docs_paragraphs.sh SOURCE_DIR FILE...
set -eu
me=docs_paragraphs.sh
[ $# -ge 2 ] || { echo "$me: usage: docs_paragraphs.sh SOURCE_DIR FILE..." >&2; exit 1; }
src=$1
shift
# shellcheck source=../check.sh
. "$(dirname "$0")/../check.sh"
cd "$src"
tree_files | grep '\.md$' >"$work/documents" || true
while read -r file; do
  case " $* " in *" $file "*) ;; *) fail "$me: $file, a document of the tree, is not given" ;; esac
done <"$work/documents"
for file; do
  grep -qxF -- "$file" "$work/documents" || fail "$me: $file is given, but is no document of the tree"
done

for file; do
  [ -r "$file" ] || { fail "$me: $file: cannot be read"; continue; }
  # Prints "LINE COUNT" for each paragraph, and "open LINE" for a fence
  # that is never closed.
  awk '
    function end() { if (lines) print start, lines; lines = 0 }
    /^[ \t]*(```|~~~)/ { end(); if (fence) fence = 0; else { fence = 1; opened = FNR }; next }
    fence { next }
    /^[ \t]*$/ || /^#/ || /^[ \t]*\|/ || /^[ \t]*<!--.*-->[ \t]*$/ { end(); next }
    /^[ \t]*([-*+]|[0-9]+[.)])[ \t]/ { end() }
    { if (!lines) start = FNR; lines++ }
    END { end(); if (fence) print "open", opened }
  ' "$file" >"$work/paragraphs"
  while read -r line count; do
    if [ "$line" = open ]; then
      fail "$me: $file:$count: a code fence that is never closed"
    elif [ "$count" -gt 8 ]; then
      fail "$me: $file:$line: a paragraph of $count lines, more than 8"
    fi
  done <"$work/paragraphs"
  grep -qv '^open ' "$work/paragraphs" || fail "$me: $file: no paragraph read"
done
[ "$status" != 0 ] || echo "no paragraph runs over 8 lines in: $*"
