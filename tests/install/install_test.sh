#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user and another project get:
# the installed files, a consumer project built against the library through its CMake
# package and through pkg-config (its output must equal md2ansi's), the manual page without
# lint warnings, and each shell's completion offering executables from PATH and GOPATH.
#
# Usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name liblorix-markdown.a -printf '%h\n')
for f in bin/lorix share/man/man1/lorix.1 share/bash-completion/completions/lorix \
  share/zsh/vendor-completions/_lorix share/fish/vendor_completions.d/lorix.fish \
  include/markdown/markdown.h include/markdown/ansi.h include/markdown/renderer.h \
  include/markdown/function_ref.h share/doc/lorix/README.md share/doc/lorix/LICENSE; do
  [[ -f $prefix/$f ]] || fail "$f is not installed"
done
[[ -n $libdir && -f $libdir/pkgconfig/lorix-markdown.pc ]] || fail "no pkg-config file"
[[ -f $libdir/cmake/lorix-markdown/lorix-markdown-config.cmake ]] || fail "no CMake package"
# Only the public headers: none of the library's private ones.
[[ $(find "$prefix/include" -type f | wc -l) -eq 4 ]] || fail "unexpected headers installed"

# The consumer, both ways, on the demo README; md2ansi of the same build is the reference.
input=$src/demo/gopath/src/github.com/lorix-dev/hello/README.md
"$build/tools/md2ansi" --width 80 "$input" >"$tmp/expected"
unset CMAKE_CXX_COMPILER_LAUNCHER CXXFLAGS
cmake -S "$src/tests/consumer" -B "$tmp/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "the consumer does not configure"
cmake --build "$tmp/consumer" >/dev/null || fail "the consumer does not build"
"$tmp/consumer/consumer" <"$input" >"$tmp/cmake.out"
cmp "$tmp/expected" "$tmp/cmake.out" || fail "the CMake consumer's output differs"

export PKG_CONFIG_PATH=$libdir/pkgconfig
flags=$(pkg-config --cflags --libs lorix-markdown) || fail "pkg-config does not know lorix-markdown"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++23 -o "$tmp/consumer-pc" "$src/tests/consumer/main.cpp" $flags ||
  fail "the consumer does not build with pkg-config"
"$tmp/consumer-pc" <"$input" >"$tmp/pc.out"
cmp "$tmp/expected" "$tmp/pc.out" || fail "the pkg-config consumer's output differs"

# The manual page.
man=$prefix/share/man/man1/lorix.1
if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -W warning "$man" 2>&1) || true
else
  lint=$(groff -ww -z -man "$man" 2>&1) || true
fi
[[ -z $lint ]] || fail "manual page warnings: $lint"

# Completions: an executable only in a PATH folder and one only directly in a GOPATH entry
# (the second of two), a file that is not executable, and one in GOPATH's bin (not looked at).
mkdir -p "$tmp/path" "$tmp/gopath1" "$tmp/gopath2/bin"
for f in path/lorixtest-onpath gopath2/lorixtest-ingopath gopath2/bin/lorixtest-inbin \
  gopath2/lorixtest-plain; do
  printf '#!/bin/sh\n' >"$tmp/$f"
done
chmod +x "$tmp/path/lorixtest-onpath" "$tmp/gopath2/lorixtest-ingopath" \
  "$tmp/gopath2/bin/lorixtest-inbin"
want=$'lorixtest-ingopath\nlorixtest-onpath'
export GOPATH=$tmp/gopath1:$tmp/gopath2

got=$(PATH=$tmp/path:/usr/bin:/bin bash -c '
  source "$1"
  COMP_WORDS=(lorix -v lorixtest-); COMP_CWORD=2; _lorix
  printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
  COMP_WORDS=(lorix -); COMP_CWORD=1; _lorix; echo "options: ${COMPREPLY[*]}"
  COMP_WORDS=(lorix name lorixtest-); COMP_CWORD=2; _lorix; echo "after the name: ${COMPREPLY[*]}"
' bash "$prefix/share/bash-completion/completions/lorix") || fail "bash completion: $got"
[[ $got == "$want"$'\noptions: -v -r -h --\nafter the name: ' ]] || fail "bash completion: $got"

if command -v zsh >/dev/null; then
  # Loaded the way zsh loads it, through fpath and compinit, then asked for the names.
  got=$(PATH=$tmp/path:/usr/bin:/bin HOME=$tmp zsh -f -c '
    fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -d "$2/zcompdump"
    [[ $_comps[lorix] == _lorix ]] || { echo "not registered"; exit 1; }
    source "$1/_lorix"
    _lorix_executables
    print -l -- ${(M)reply:#lorixtest-*} | LC_ALL=C sort
  ' zsh "$prefix/share/zsh/vendor-completions" "$tmp") || fail "zsh completion: $got"
  [[ $got == "$want" ]] || fail "zsh completion: $got"
fi

if command -v fish >/dev/null; then
  got=$(PATH=$tmp/path:/usr/bin:/bin HOME=$tmp fish --no-config -c '
    source $argv[1]
    complete -C "lorix lorixtest-" | string replace -r "\t.*" ""
    echo options: (complete -C "lorix -" | string replace -r "\t.*" "")
  ' "$prefix/share/fish/vendor_completions.d/lorix.fish") || fail "fish completion: $got"
  [[ $got == "$want"$'\noptions: -h -r -v' ]] || fail "fish completion: $got"
fi
echo "install test passed"
