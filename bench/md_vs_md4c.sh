#!/usr/bin/env bash
# Whole processes: lorix's example program tools/md2ansi against bench/md4c2html (md4c called
# as its md2html tool calls it), each reading one file, converting it once and writing to
# /dev/null, on the README set's concatenation (at least 10 MB) and on the set concatenated
# once (about 3 MB). Prints lorix's throughput as a multiple of md4c's (goal >= 1.0).
#
# With valgrind installed it then counts the instructions of the conversion alone (callgrind,
# collecting only inside markdown::ConvertMarkdown, the library entry md2ansi calls and which is
# never inlined into it, and inside md_html) on the README set, one process per program over
# all files, and on the 3 MB file: a figure a busy machine does not disturb.
#
# Usage: bench/md_vs_md4c.sh [build dir]   (default: build; needs md2ansi and md4c2html built)
# Needs hyperfine and python3 (valgrind: scripts/install-deps.sh --bench); the README set comes from bench/fetch-readmes.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
md2ansi=$build/tools/md2ansi
md4c=$build/bench/md4c2html
for p in "$md2ansi" "$md4c"; do
  [[ -x $p ]] || { echo "no $p; build it first (md4c2html needs libmd4c-dev)" >&2; exit 1; }
done
cache=$(bench/fetch-readmes.sh | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for f in "$cache/all.md" "$cache/once.md"; do
  awk -v n="$(stat -c %s "$f")" -v f="$(basename "$f")" 'BEGIN { printf "\n%s: %.2f MB\n", f, n / 1e6 }'
  hyperfine -N --warmup 2 --runs 15 --export-json "$work/times.json" \
    -n md2ansi "$md2ansi $f" -n md4c2html "$md4c $f"
  python3 - "$work/times.json" <<'PY'
import json, sys
res = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
l, m = res["md2ansi"], res["md4c2html"]
cpu = lambda x: x["user"] + x["system"]
print("md2ansi / md4c2html throughput: wall %.2fx (%.1f vs %.1f ms), cpu %.2fx (%.1f vs %.1f ms)"
      " (goal >= 1.0)" % (m["mean"] / l["mean"], l["mean"] * 1e3, m["mean"] * 1e3,
                          cpu(m) / cpu(l), cpu(l) * 1e3, cpu(m) * 1e3))
PY
done

command -v valgrind >/dev/null || exit 0
# Instructions inside the conversion only: callgrind's total of the collected part.
count() {  # function to collect, command...
  local fn=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect="$fn" \
    "$@" >/dev/null 2>"$work/cg.log"
  local n
  n=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/cg.out")
  # Nothing collected means the function was not found (renamed, inlined): say so, not 0.
  [[ ${n:-0} -gt 0 ]] || { echo "callgrind collected nothing inside $fn" >&2; exit 1; }
  echo "$n"
}
set_files=()
for f in "$cache"/set/*; do [[ $f == *.none ]] || set_files+=("$f"); done
echo
echo "instructions of the conversion alone (callgrind):"
for input in set once; do
  if [[ $input == set ]]; then args=("${set_files[@]}"); label="README set (${#set_files[@]} files)"
  else args=("$cache/once.md"); label="once.md"; fi
  l=$(count 'markdown::ConvertMarkdown*' "$md2ansi" "${args[@]}")
  m=$(count 'md_html' "$md4c" "${args[@]}")
  python3 -c 'import sys; l, m = int(sys.argv[2]), int(sys.argv[3]); print("  %-26s lorix %.1f M, md4c %.1f M: lorix throughput %.2fx md4c (goal >= 1.0)" % (sys.argv[1], l / 1e6, m / 1e6, m / l))' "$label" "$l" "$m"
done
