# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Sourced, after common.sh, by the checks that run README's commands.
# The commands of the README block that follows the comment naming SCRIPT,
# with URL for the placeholder, which they must name.
readme_lines() { # SCRIPT URL
  local lines
  lines=$(awk -v s="<!-- tests/package/$1 " 'index($0, s) == 1 { f = 1; next } f && /^```sh$/ { b = 1; next }
    b && /^```$/ { exit } b' "$source_dir/README.md")
  has "$repository_placeholder" "$lines" || die "README.md has no lines for $1 that name $repository_placeholder"
  printf '%s\n' "${lines//"$repository_placeholder"/$2}"
}
