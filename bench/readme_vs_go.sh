#!/usr/bin/env bash
# Times `lorix hello` end to end, with the README found in a local GOPATH, against
# `go version -m` on the same executable and against the peer pipeline: `go version -m BIN`
# followed by `lowdown -tterm README` (the pipeline's time is the sum of the two, each timed on
# its own, so no shell is counted against it). Runs for a typical README (the README set's
# file closest to 7 KB) and a large one (closest to 107 KB), and reports the peak resident
# memory of `lorix hello` and of the conversion alone (tools/md2ansi on the README, and on an
# empty file for the constant part).
#
# Goals: lorix <= 0.20 of the pipeline and <= 1/3 of `go version -m`; peak RSS of lorix on
# the large README <= 4 MB; the conversion's peak <= 4x the input plus the constant.
#
# Usage: bench/readme_vs_go.sh [build dir]   (default: build; needs cli/lorix, tools/md2ansi)
# Needs hyperfine, go (golang-go), lowdown, GNU time and python3; the README set comes from
# bench/fetch-readmes.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
lorix=$build/cli/lorix
md2ansi=$build/tools/md2ansi
for p in "$lorix" "$md2ansi"; do [[ -x $p ]] || { echo "no $p; build it first" >&2; exit 1; }; done
for t in hyperfine go lowdown /usr/bin/time python3; do
  command -v "$t" >/dev/null || { echo "$t not found (scripts/install-deps.sh --bench)" >&2; exit 1; }
done
cache=$(bench/fetch-readmes.sh | tail -1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readme_dir=$work/gopath/src/github.com/lorix-dev/hello
mkdir -p "$work/bin" "$readme_dir"
cp demo/bin/hello "$work/bin/hello"
export GOPATH=$work/gopath PATH=$work/bin:$PATH GOFLAGS= GOTOOLCHAIN=local

# The set's file whose size is closest to $1 bytes.
closest() {
  for f in "$cache"/set/*; do [[ $f == *.none ]] || printf '%s\t%s\n' "$(stat -c %s "$f")" "$f"; done |
    sort -t$'\t' -k2 |
    awk -F'\t' -v want="$1" '{ d = $1 - want; if (d < 0) d = -d }
      NR == 1 || d < best { best = d; file = $2 } END { print file }'
}
# Median of nine peak resident set sizes (KiB) of a command: a run's RSS moves by some
# 300 KiB here, as much as a 100 KB README adds.
peak() {
  for _ in 1 2 3 4 5 6 7 8 9; do
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1
    cat "$work/rss"
  done | sort -n | sed -n 5p
}

# Peak heap bytes of a command, by valgrind's massif.
heap_peak() {
  valgrind --tool=massif --massif-out-file="$work/massif" "$@" >/dev/null 2>&1
  sed -n 's/^mem_heap_B=//p' "$work/massif" | sort -n | tail -1
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
: >"$work/empty.md"
base_rss=$(peak "$md2ansi" "$work/empty.md")
for want in 7000 107000; do
  readme=$(closest $want)
  cp "$readme" "$readme_dir/README.md"
  size=$(stat -c %s "$readme")
  # All three must succeed on their own before they are timed.
  shown=$("$lorix" hello 2>/dev/null)
  [[ $shown == *"(Source: $readme_dir/README.md)"* ]] ||
    { echo "lorix did not show $readme_dir/README.md" >&2; exit 1; }
  go version -m "$work/bin/hello" >/dev/null
  lowdown -tterm "$readme" >/dev/null

  echo
  echo "README $(basename "$readme"): $size bytes"
  hyperfine -N --warmup 10 --min-runs 60 --export-json "$work/times.json" \
    -n "lorix hello" "$lorix hello" \
    -n "go version -m" "go version -m $work/bin/hello" \
    -n "lowdown -tterm" "lowdown -tterm $readme"
  lorix_rss=$(peak "$lorix" hello)
  conv_rss=$(peak "$md2ansi" "$readme")
  # Resident memory moves in pages and allocator arenas; the heap's own peak (massif) is the
  # finer figure for the conversion: md2ansi's input string included, its fixed buffers not.
  heap=0 heap_base=0
  if command -v valgrind >/dev/null && ((size > 50000)); then
    heap=$(heap_peak "$md2ansi" "$readme")
    heap_base=$(heap_peak "$md2ansi" "$work/empty.md")
  fi
  python3 - "$work/times.json" "$size" "$lorix_rss" "$conv_rss" "$base_rss" "$heap" "$heap_base" <<'PY'
import json, sys
res = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
size, lorix_rss, conv_rss, base_rss, heap, heap_base = (int(x) for x in sys.argv[2:8])
l, g, d = res["lorix hello"], res["go version -m"], res["lowdown -tterm"]
cpu = lambda x: x["user"] + x["system"]
def verdict(ok): return "met" if ok else "NOT met"
# Short processes on a busy machine: the mean wall time suffers most from waiting for a CPU,
# the median less, the CPU time (user + system) least.
for what, f in (("wall mean  ", lambda x: x["mean"]), ("wall median", lambda x: x["median"]),
                ("cpu        ", cpu)):
    pipe = f(g) + f(d)
    print("%s: lorix %.2f ms, go version -m %.2f ms, lowdown %.2f ms: lorix / pipeline %.3f "
          "(goal <= 0.20: %s), lorix / go version -m %.3f (goal <= 0.333: %s)"
          % (what, f(l) * 1e3, f(g) * 1e3, f(d) * 1e3, f(l) / pipe, verdict(f(l) <= 0.2 * pipe),
             f(l) / f(g), verdict(3 * f(l) <= f(g))))
large = size > 50000
print("peak RSS: lorix hello %d KiB%s; conversion (md2ansi) %d KiB, of an empty input %d KiB"
      % (lorix_rss, " (goal <= 4096 KiB: %s)" % verdict(lorix_rss <= 4096) if large else "",
         conv_rss, base_rss), end="")
if large:
    ratio = (conv_rss - base_rss) * 1024 / size
    print(": (peak - empty) / input = %.2f (goal <= 4: %s)" % (ratio, verdict(ratio <= 4)))
    if heap:
        ratio = (heap - heap_base) / size
        print("peak heap (massif): conversion %d B, of an empty input %d B: (peak - empty) / input"
              " = %.2f (goal <= 4: %s)" % (heap, heap_base, ratio, verdict(ratio <= 4)))
else:
    print()
PY
done
