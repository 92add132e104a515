#!/usr/bin/env bash
# Builds the fuzz targets with clang-19 and runs each for a bounded time, seeded from its
# corpus. Usage: scripts/fuzz.sh [seconds per target]   (`make test`: 20, `make fuzz-long`: 600)
#
# Each target runs in libFuzzer's fork mode and goes on after a finding, so that a long run
# reports every target's executions and findings; an input slower than -timeout or a process
# above -rss_limit_mb counts as a finding like a crash. The inputs that failed are kept in
# build-fuzz/findings/<target>/ (replay one with build-fuzz/fuzz/fuzz_<target> FILE) and the
# logs in build-fuzz/logs/. Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORIX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
mkdir -p build-fuzz/logs
failed=()
shopt -s nullglob
for bin in build-fuzz/fuzz/fuzz_*; do
  [[ -x $bin && -f $bin ]] || continue
  name=$(basename "$bin")
  short=${name#fuzz_}
  corpus=fuzz/corpus/$short
  findings=build-fuzz/findings/$short
  log=build-fuzz/logs/$short.log
  work=$(mktemp -d)
  rm -rf "$findings" && mkdir -p "$findings"
  seeds=()
  [[ -d $corpus ]] && seeds+=("$corpus")
  limits=(-rss_limit_mb=2048 -timeout=10)
  case $short in
    # Whole executables of several MB: anything that grows faster than the input (a
    # quadratic name lookup, a copy of a claimed section) must hit these limits.
    main_package) limits=(-max_len=4194304 -rss_limit_mb=512 -timeout=5) ;;
  esac
  echo "fuzzing $name for ${seconds}s"
  status=0
  "$bin" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" "${limits[@]}" -artifact_prefix="$findings/" \
    "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
  rm -rf "$work"
  # The fork-mode status lines read "#<executions>: cov: ..."; the last one counts nearly all.
  execs=$(grep -oE '^#[0-9]+: cov:' "$log" | tail -n 1 | tr -dc '0-9' || true)
  inputs=("$findings"/*)
  line="$name: ${execs:-0} executions, ${#inputs[@]} findings"
  if ((${#inputs[@]} > 0)); then
    # Kinds by libFuzzer's file names: crash-, timeout-, oom-, leak-, slow-unit-.
    kinds=$(for f in "${inputs[@]}"; do basename "$f" | sed -E 's/-[0-9a-f]+$//'; done |
      sort | uniq -c | awk '{printf "%s%s %s", sep, $1, $2; sep=", "}')
    line+=" ($kinds)"
  fi
  if ((${#inputs[@]} > 0 || status != 0)); then
    ((status != 0)) && line+=", libFuzzer exited with status $status"
    failed+=("$name")
    echo "$line: inputs in $findings/, log in $log"
    grep -E -A 12 '^==[0-9]+== ?ERROR|^ALARM|^SUMMARY|out-of-memory' "$log" | head -n 40 || true
  else
    echo "$line"
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzzing: findings in ${failed[*]}"
  exit 1
fi
echo "fuzzing: all targets ran clean"
