#!/usr/bin/env bash
# windows.sh [--test]: the Windows build of lorix and md2ansi in build-windows, made with
# Debian's MinGW-w64 cross toolchain; with --test, also its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

start=$SECONDS
prefixes=$(bash scripts/windows-deps.sh | tail -n 1)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
LORIX_MINGW_PREFIXES=$prefixes cmake -S . -B build-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "${launcher[@]}"
cmake --build build-windows -j "$jobs"
echo "windows: built build-windows/cli/lorix.exe and build-windows/tools/md2ansi.exe" \
  "after $((SECONDS - start)) s"

if [[ ${1:-} == --test ]]; then
  ctest --test-dir build-windows --output-on-failure -j "$jobs"
  echo "windows: build and Wine tests took $((SECONDS - start)) s"
fi
