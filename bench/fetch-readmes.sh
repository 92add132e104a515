#!/usr/bin/env bash
# Gathers the README set the Markdown benchmarks run on into a cache folder (default
# ~/.cache/lorix/readmes) and prints its path: the README*.md files Debian installs under
# /usr/share/doc (gzipped ones decompressed), and the README of every npm package pinned in
# npm-readmes.txt, fetched with `npm pack` (the tarball is dropped once its README is out).
# Present files are kept, so only the first run reaches the registry; a package that cannot
# be fetched is skipped. Nothing of the set is kept in the repository.
# Also writes all.md: the whole set concatenated, repeated to at least 10 MB.
# Usage: fetch-readmes.sh [cache dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/lorix/readmes}
mkdir -p "$cache/set" "$cache/tmp"
exec 9>"$cache/.lock"
flock 9

# Debian's READMEs.
while IFS= read -r -d '' f; do
  name=${f#/usr/share/doc/}
  name=${name//\//_}
  name=deb_${name%.gz}
  [[ -s $cache/set/$name ]] && continue
  case $f in
    *.gz) gzip -dc -- "$f" >"$cache/set/$name.tmp" 2>/dev/null || continue ;;
    *) cp -- "$f" "$cache/set/$name.tmp" ;;
  esac
  mv "$cache/set/$name.tmp" "$cache/set/$name"
done < <(find /usr/share/doc -type f \( -iname 'readme*.md' -o -iname 'readme*.md.gz' \
  -o -iname 'readme*.markdown' \) -print0 | sort -z)

# npm packages' READMEs. Starting npm costs seconds, so each call packs a batch of
# packages; a batch that fails is retried one package at a time.
readme_of() {  # tarball, output file
  local member
  member=$(tar -tzf "$1" 2>/dev/null | grep -iE '^[^/]+/readme(\.md|\.markdown)?$' | head -1 || true)
  if [[ -n $member ]] && tar -xzf "$1" -O "$member" >"$2.tmp" 2>/dev/null && [[ -s $2.tmp ]]; then
    mv "$2.tmp" "$2"
  else
    rm -f "$2.tmp"
    : >"$2.none"  # no README in the package: don't ask again
  fi
}
fetch_batch() {  # cache, then name version name version ...
  local cache=$1 work base specs=() outs=() tgzs=() i
  shift
  work=$(mktemp -d "$cache/tmp/XXXXXX")
  while (($# >= 2)); do
    base=${1#@}
    specs+=("$1@$2")
    outs+=("$cache/set/npm_${base//\//_}-$2.md")
    tgzs+=("$work/${base//\//-}-$2.tgz")
    shift 2
  done
  (cd "$work" && npm pack --silent "${specs[@]}" >/dev/null 2>&1) ||
    for i in "${!specs[@]}"; do
      [[ -s ${tgzs[i]} ]] || (cd "$work" && npm pack --silent "${specs[i]}" >/dev/null 2>&1) ||
        echo "fetch-readmes: ${specs[i]}: not fetched, skipped" >&2
    done
  for i in "${!specs[@]}"; do
    [[ -s ${tgzs[i]} ]] && readme_of "${tgzs[i]}" "${outs[i]}"
  done
  rm -rf "$work"
}
export -f readme_of fetch_batch
grep -v '^#' "$here/npm-readmes.txt" | while IFS=$'\t' read -r pkg version; do
  [[ -n $pkg ]] || continue
  base=${pkg#@}
  out=$cache/set/npm_${base//\//_}-$version.md
  [[ -s $out || -e $out.none ]] || printf '%s %s\n' "$pkg" "$version"
done | xargs -r -P2 -n40 bash -c 'fetch_batch "$0" "$@"' "$cache"
rmdir "$cache/tmp" 2>/dev/null || true

# The set concatenated once (once.md, about 3 MB), and that repeated to at least 10 MB
# (all.md), each file followed by a blank line.
if [[ ! -s $cache/all.md || ! -s $cache/once.md ]]; then
  find "$cache/set" -type f ! -name '*.none' ! -name '*.tmp' -print0 | sort -z |
    xargs -0 awk 'FNR == 1 && NR > 1 { printf "\n\n" } { print } END { printf "\n\n" }' \
      >"$cache/once.md.tmp"
  mv "$cache/once.md.tmp" "$cache/once.md"
  : >"$cache/all.md.tmp"
  while (($(stat -c %s "$cache/all.md.tmp") < 10 * 1024 * 1024)); do
    cat "$cache/once.md" >>"$cache/all.md.tmp"
  done
  mv "$cache/all.md.tmp" "$cache/all.md"
fi
echo "$cache"
