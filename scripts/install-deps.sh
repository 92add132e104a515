#!/usr/bin/env bash
# Installs the Debian packages lorix needs. `install-deps.sh build` installs what building
# lorix takes; `install-deps.sh test` (the default) adds what the tests, the fuzzing, the
# benchmarks, the clang/libc++ build and the install checks take.
# Installs only what is missing, so a second run costs a dpkg query and nothing else.
# `install-deps.sh --bench` is the test set and also the large benchmark-only peers and tools
# (the Go toolchain for bench/readme_vs_go.sh, valgrind for bench/md_vs_md4c.sh's instruction
# counts).
set -euo pipefail

set_name=${1:-test}
build=(
  g++ cmake ninja-build make pkg-config
  libcurl4-openssl-dev libre2-dev libutf8proc-dev
)
test=(
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libmd4c-dev libmd4c-html0-dev
  openssl python3 npm hyperfine
  lowdown time
  # fuzzing, and the clang/libc++ build of the tests (clang 14 cannot compile std::expected
  # against libstdc++ 12)
  clang-19 libclang-rt-19-dev libc++-19-dev libc++abi-19-dev
  # formatting
  clang-format
  # install checks: manual page lint, completions in each shell, the Debian package
  mandoc bash zsh fish dpkg-dev
)
case $set_name in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}") ;;
  --bench) packages=("${build[@]}" "${test[@]}" golang-go valgrind) ;;
  *)
    echo "usage: $0 [build|test|--bench]" >&2
    exit 2
    ;;
esac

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
