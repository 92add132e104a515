#!/usr/bin/env bash
# Rebuilds the Go executables that the executable-reader tests read, with Debian's Go
# toolchain (apt-get install golang-go zip; neither is needed to build or test lorix), and
# packs them into tests/goexe/fixtures/go-fixtures.tar.xz together with expected.txt (what
# `go version -m` reports for each). Also rebuilds the demo executable demo/bin/hello.
# Needs no network: every build is offline.
# Usage: scripts/build-go-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
command -v go >/dev/null || { echo "go not found: apt-get install golang-go" >&2; exit 1; }

work=$(mktemp -d /tmp/lorix-go-fixtures.XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export GOCACHE=$work/cache GOFLAGS=-buildvcs=false GOPROXY=off GOSUMDB=off CGO_ENABLED=0
export GOTOOLCHAIN=local GO111MODULE=on
out=$work/out
mkdir -p "$out"

main_go='package main

func main() {
	println("hello")
}
'

# A module that sits in a GOPATH tree, so the source files of its executables lie under "/src/".
mod=$work/gopath/src/example.com/owner/hello
mkdir -p "$mod/cmd/hello"
printf 'module example.com/owner/hello\n\ngo 1.19\n' > "$mod/go.mod"
printf '%s' "$main_go" > "$mod/cmd/hello/main.go"

# -w drops DWARF only (keeps the symbol tables), which keeps the files small.
build() {  # name goos goarch [extra go build flags...]
  local name=$1 goos=$2 goarch=$3
  shift 3
  (cd "$mod" && GOPATH=$work/gopath GOOS=$goos GOARCH=$goarch \
    go build -ldflags=-w "$@" -o "$out/$name" ./cmd/hello)
}
build hello-linux-amd64 linux amd64
build hello-linux-386 linux 386
build hello-linux-arm64 linux arm64
build hello-linux-ppc64 linux ppc64
build hello-windows-amd64.exe windows amd64
build hello-windows-386.exe windows 386
build hello-darwin-amd64 darwin amd64
build hello-darwin-arm64 darwin arm64
(cd "$mod" && GOPATH=$work/gopath GOOS=windows GOARCH=amd64 \
  go build -ldflags=-s -o "$out/hello-windows-amd64-s.exe" ./cmd/hello)

# GOPATH mode: no module, the package found by its place in the tree.
gp=$work/gopath/src/example.com/owner/gp
mkdir -p "$gp"
printf '%s' "$main_go" > "$gp/main.go"
(cd "$gp" && GO111MODULE=off GOPATH=$work/gopath GOOS=linux GOARCH=amd64 \
  go build -ldflags=-w -o "$out/gp-linux-amd64" .)

# A module installed from a module cache: its source files lie under "/pkg/mod/". The module
# is served by a directory posing as a module proxy.
src=$work/modsrc/example.com/owner/tool@v1.0.0
proxy=$work/proxy/example.com/owner/tool/@v
mkdir -p "$src/cmd/tool" "$proxy"
printf 'module example.com/owner/tool\n\ngo 1.19\n' > "$src/go.mod"
printf '%s' "$main_go" > "$src/cmd/tool/main.go"
(cd "$work/modsrc" && zip -qr "$proxy/v1.0.0.zip" example.com/owner/tool@v1.0.0)
cp "$src/go.mod" "$proxy/v1.0.0.mod"
echo '{"Version":"v1.0.0"}' > "$proxy/v1.0.0.info"
echo v1.0.0 > "$proxy/list"
(cd "$work" && GOPATH=$work/modcache GOPROXY=file://$work/proxy GOFLAGS="-modcacherw -buildvcs=false" \
  GOOS=linux GOARCH=amd64 GOBIN=$out go install -ldflags=-w example.com/owner/tool/cmd/tool@v1.0.0)
mv "$out/tool" "$out/modcache-linux-amd64"

# What the toolchain records (the build-information path from `go version -m`), and the import
# path that the directory of main.main's source file gives once its GOPATH or module-cache
# prefix is cut.
{
  printf '# file\tbuild-information path\tsymbol-table import path\n'
  for f in $(cd "$out" && ls | sort); do
    case $f in
      gp-*) sym=example.com/owner/gp ;;
      modcache-*) sym=example.com/owner/tool@v1.0.0/cmd/tool ;;
      *) sym=example.com/owner/hello/cmd/hello ;;
    esac
    printf '%s\t%s\t%s\n' "$f" "$(go version -m "$out/$f" | awk -F'\t' '$2 == "path" {print $3}')" "$sym"
  done
} > "$work/expected.txt"
mv "$work/expected.txt" "$out/expected.txt"

mkdir -p tests/goexe/fixtures
(cd "$out" && tar --owner=0 --group=0 --numeric-owner --mtime=@0 --sort=name -cf - . ) |
  xz -9e -T1 > tests/goexe/fixtures/go-fixtures.tar.xz
ls -l "$out" tests/goexe/fixtures/go-fixtures.tar.xz

# The demo executable: a normal build (no -trimpath) of demo/src/hello.
(cd demo/src/hello && GOPATH=$work/gopath GOOS=linux GOARCH=amd64 go build -o "$repo/demo/bin/hello" .)
chmod 755 demo/bin/hello
