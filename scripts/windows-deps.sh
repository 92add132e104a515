#!/usr/bin/env bash
# Prepares the Windows cross build: installs the MinGW-w64 toolchain and Wine from Debian, and
# builds RE2 and utf8proc for Windows from their Debian source packages, pinned by version,
# into a cache. Prints the install prefixes, separated by ":", on its last line of output.
#
# The sources come from Debian's archive only: apt-get source with a private deb-src list
# (the system's apt configuration is left alone) checks every file against the archive's
# signed index, and dpkg-source checks them again against the .dsc before unpacking.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

# Pinned source packages: name=version.
re2_version=20220601+dfsg-1
utf8proc_version=2.8.0-1

cache=${LORIX_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lorix/mingw}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}

log() { echo "windows-deps: $*" >&2; }

install_packages() {
  # unicode-data, perl and python3-six: RE2's Debian source regenerates its Unicode tables;
  # libgnutls30: the TLS of Wine's WinHTTP.
  local packages=(g++-mingw-w64-x86-64-posix wine64 wine dpkg-dev cmake ninja-build
    unicode-data perl python3 python3-six libgnutls30)
  local missing=() p status
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  log "installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends \
    "${missing[@]}" >&2
}

# apt-get with a configuration of its own under the cache: one deb-src line for this
# system's Debian release, its own index and download folders.
apt_private() {
  local dir=$cache/apt
  mkdir -p "$dir/lists/partial" "$dir/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian $suite main" >"$dir/sources.list"
  apt-get -q -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir" -o Dir::Cache::Archives="$dir/archives" \
    -o APT::Sandbox::User=root -o Debug::NoLocking=1 "$@"
}

# Fetches and unpacks source package $1 at version $2 into $cache/src/$1-$2 (once).
fetch_source() {
  local name=$1 version=$2
  local dest=$cache/src/$name-$version
  [[ -f $dest/.unpacked ]] && return 0
  if [[ ! -f $cache/apt/.updated ]]; then
    log "reading the deb-src index"
    apt_private update >&2
    touch "$cache/apt/.updated"
  fi
  local work=$cache/src/download-$name-$version
  rm -rf "$work" "$dest"
  mkdir -p "$work"
  log "fetching source package $name $version"
  if ! (cd "$work" && apt_private source --download-only "$name=$version" >&2); then
    # The index may be older than the pinned version: read it again once.
    apt_private update >&2
    (cd "$work" && apt_private source --download-only "$name=$version" >&2)
  fi
  local dsc
  dsc=$(echo "$work"/*.dsc)
  (cd "$work" && dpkg-source --no-copy -x "$(basename "$dsc")" "$dest" >&2)
  rm -rf "$work"
  touch "$dest/.unpacked"
}

# Configures, builds and installs the CMake project in $1 into prefix $2 for Windows.
cmake_install() {
  local src=$1 prefix=$2
  shift 2
  local build=$src/build-mingw
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
  rm -rf "$build"
}

build_re2() {
  local prefix=$cache/re2-$re2_version
  if [[ ! -f $prefix/.built ]]; then
    fetch_source re2 "$re2_version"
    log "building re2 $re2_version for Windows"
    rm -rf "$prefix"
    # Debian ships RE2 without its generated tables and builds them from its own Unicode
    # data, as its package build does.
    make -C "$cache/src/re2-$re2_version" REBUILD_TABLES=1 re2/perl_groups.cc \
      re2/unicode_casefold.cc re2/unicode_groups.cc >&2
    cmake_install "$cache/src/re2-$re2_version" "$prefix" -DRE2_BUILD_TESTING=OFF
    touch "$prefix/.built"
  fi
  echo "$prefix"
}

build_utf8proc() {
  local prefix=$cache/utf8proc-$utf8proc_version
  if [[ ! -f $prefix/.built ]]; then
    fetch_source utf8proc "$utf8proc_version"
    log "building utf8proc $utf8proc_version for Windows"
    rm -rf "$prefix"
    cmake_install "$cache/src/utf8proc-$utf8proc_version" "$prefix" -DUTF8PROC_ENABLE_TESTING=OFF
    touch "$prefix/.built"
  fi
  echo "$prefix"
}

install_packages
mkdir -p "$cache"
start=$SECONDS
re2=$(build_re2)
utf8proc=$(build_utf8proc)
((SECONDS - start > 2)) && log "dependencies ready after $((SECONDS - start)) s"
echo "$re2:$utf8proc"
