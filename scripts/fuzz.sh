#!/usr/bin/env bash
# Builds the fuzz targets with clang-19 and runs each for a bounded time, seeded from its
# corpus. Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLORIX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
shopt -s nullglob
for bin in build-fuzz/fuzz/fuzz_*; do
  [[ -x $bin && -f $bin ]] || continue
  name=$(basename "$bin")
  short=${name#fuzz_}
  corpus=fuzz/corpus/$short
  work=$(mktemp -d)
  seeds=()
  [[ -d $corpus ]] && seeds+=("$corpus")
  limits=(-rss_limit_mb=2048 -timeout=10)
  case $short in
    # Whole executables of several MB: anything that grows faster than the input (a
    # quadratic name lookup, a copy of a claimed section) must hit these limits.
    main_package) limits=(-max_len=4194304 -rss_limit_mb=512 -timeout=5) ;;
  esac
  echo "fuzzing $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=0 \
    "$work" "${seeds[@]}" > "$work.log" 2>&1 || { tail -n 60 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzzing: all targets ran clean"
