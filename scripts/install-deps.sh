#!/usr/bin/env bash
# Installs the Debian packages lorix needs to build, test, fuzz and benchmark.
# Installs only what is missing, so a second run costs a dpkg query and nothing else.
# With --bench it also installs the large benchmark-only peers and tools (the Go toolchain
# for bench/readme_vs_go.sh, valgrind for bench/md_vs_md4c.sh's instruction counts).
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config
  # libraries
  libcurl4-openssl-dev libre2-dev libutf8proc-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libmd4c-dev libmd4c-html0-dev
  openssl python3 npm hyperfine
  lowdown time
  # fuzzing (clang 14 cannot compile std::expected against libstdc++ 12)
  clang-19 libclang-rt-19-dev
  # formatting
  clang-format
)

if [[ ${1:-} == --bench ]]; then
  packages+=(golang-go valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done

# npm may come with Node.js from outside Debian; any working npm is fine.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm/}")
fi

wanted=()
for p in "${missing[@]}"; do [[ -n $p ]] && wanted+=("$p"); done
((${#wanted[@]} == 0)) && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "installing: ${wanted[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${wanted[@]}"
