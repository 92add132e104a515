#!/usr/bin/env bash
# Times `lorix hello` end to end, with the README found in a local GOPATH, against
# `go version -m` on the same executable. Target: lorix takes at most a third of go's time.
#
# Usage: bench/readme_vs_go.sh [path to lorix]   (default: build/cli/lorix)
# Needs hyperfine, go (Debian's golang-go) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
lorix=$(realpath "${1:-build/cli/lorix}")
[[ -x $lorix ]] || { echo "no lorix at $lorix; build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/gopath/src/github.com/lorix-dev/hello"
cp demo/bin/hello "$work/bin/hello"
cp demo/gopath/src/github.com/lorix-dev/hello/README.md \
  "$work/gopath/src/github.com/lorix-dev/hello/README.md" 2>/dev/null ||
  printf '# hello\n\nSays hello.\n' >"$work/gopath/src/github.com/lorix-dev/hello/README.md"

export GOPATH=$work/gopath PATH=$work/bin:$PATH GOFLAGS= GOTOOLCHAIN=local
# Both must succeed on their own before they are timed.
"$lorix" hello >/dev/null
go version -m "$work/bin/hello" >/dev/null

hyperfine -N --warmup 10 --min-runs 100 --export-json "$work/times.json" \
  -n "lorix hello" "$lorix hello" \
  -n "go version -m hello" "go version -m $work/bin/hello"

python3 - "$work/times.json" <<'EOF'
import json, sys
res = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
lorix, go = res["lorix hello"], res["go version -m hello"]
verdict = "met" if lorix["mean"] * 3 <= go["mean"] else "NOT met"
print("wall: lorix %.2f ms, go version -m %.2f ms: lorix takes %.1f%% of go's time "
      "(target <= 33.3%%: %s)"
      % (lorix["mean"] * 1e3, go["mean"] * 1e3, 100 * lorix["mean"] / go["mean"], verdict))
# On a busy machine both wait for a CPU; the CPU time they use is the steadier figure.
cpu = lambda x: x["user"] + x["system"]
print("cpu:  lorix %.2f ms, go version -m %.2f ms: %.1f%%"
      % (cpu(lorix) * 1e3, cpu(go) * 1e3, 100 * cpu(lorix) / cpu(go)))
EOF
