#!/usr/bin/env bash
# Builds and runs every test: the release build, the sanitizer build, the clang + libc++
# build, the Windows build with its tests under Wine, and a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

echo "== release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORIX_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON \
  -DLORIX_BUILD_TESTS=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== clang + libc++ build (the toolchain and C++ library of macOS)"
cmake -S . -B build-libcxx -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-19 \
  -DCMAKE_CXX_COMPILER=clang++-19 -DLORIX_LIBCXX=ON -DLORIX_STATIC_LIBS=OFF \
  -DLORIX_BUILD_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build build-libcxx -j "$jobs"
ctest --test-dir build-libcxx --output-on-failure -j "$jobs"

echo "== Windows build (MinGW-w64) and its tests under Wine"
bash scripts/windows.sh --test

echo "== fuzzing (libFuzzer, bounded)"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
