# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154 # the release's facts, which load_facts reads
# Sourced, after common.sh, by the checks that run the release's own steps
# on files of their own.
# The release's own steps, on files of the check's: sign_copies signs
# copies of FILES in DIR with KEY (sum-and-sign.sh); publish_repository
# makes REPO of FILES as they are, VERSION for URL, signed with KEYS (the
# release's key first, as SHEETSIZE_SIGNING_KEY names them) and shipping
# NEXT, fingerprints, too (make-repository.sh); make_repository does both,
# the packages signed by the first of KEYS, in a scratch folder of its own.
sign_copies() { # DIR KEY FILE...
  local dir=$1 key=$2 f names=()
  shift 2
  for f; do
    cp "$f" "$dir/"
    names+=("${f##*/}")
  done
  SHEETSIZE_SIGNING_KEY=$key sh "$source_dir/packaging/sum-and-sign.sh" "$dir" "$release_epoch" \
    SUMS SUMS.asc KEY.asc "${names[@]}" 2>"$work/sign.log" || die "sum-and-sign.sh failed: $(cat "$work/sign.log")"
}
publish_repository() { # REPO VERSION URL KEYS NEXT FILE...
  local repo=$1 version=$2 url=$3 key=$4 next=$5
  shift 5
  SHEETSIZE_SIGNING_KEY=$key SHEETSIZE_NEXT_KEYS=$next sh "$source_dir/packaging/make-repository.sh" "$repo" "$version" \
    "$release_epoch" "$url" "$maintainer" "$keyring_doc" "$@" 2>"$work/repository.log" ||
    die "make-repository.sh failed: $(cat "$work/repository.log")"
}
make_repository() { # REPO VERSION URL KEYS NEXT FILE...
  local copies f copied=()
  copies=$(mktemp -d "$work/signed.XXXXXX")
  sign_copies "$copies" "${4%% *}" "${@:6}"
  for f in "${@:6}"; do copied+=("$copies/${f##*/}"); done
  publish_repository "${@:1:5}" "${copied[@]}"
  rm -rf "$copies"
}
# Where the release file NAME lies as it was made: an .rpm in its
# architecture's build, unsigned (rpm rewrites the lead of a package signed
# again with another key, which signing once leaves alone), and any other
# file in the release.
as_made() { # NAME
  local arch
  case $1 in
    *.rpm)
      for arch in $architectures; do
        [ "$(fact "$arch" rpm)" != "$1" ] || { echo "$(fact "$arch" build_dir)/packages/$1"; return 0; }
      done
      die "no architecture of the release makes $1"
      ;;
  esac
  echo "$out/$1"
}
