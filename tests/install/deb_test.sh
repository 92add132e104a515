#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its name, fields and contents.
#
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >/dev/null) ||
  fail "cpack -G DEB failed"
deb=$(find "$tmp/out" -maxdepth 1 -name 'lorix_*.deb')
[[ -n $deb ]] || fail "no lorix_*.deb"
for field in Package Version Section Depends Description; do
  # Captured first: `grep -q` may quit before dpkg-deb has written, which pipefail reports.
  value=$(dpkg-deb --field "$deb" "$field")
  [[ -n $value ]] || fail "no $field field"
done
[[ $(dpkg-deb --field "$deb" Package) == lorix ]] || fail "package name"
[[ $(dpkg-deb --field "$deb" Section) == utils ]] || fail "section"
[[ $(dpkg-deb --field "$deb" Depends) == *libc6* ]] || fail "Depends lacks libc6"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/lorix ./usr/share/man/man1/lorix.1 \
  ./usr/share/bash-completion/completions/lorix ./usr/share/zsh/vendor-completions/_lorix \
  ./usr/share/fish/vendor_completions.d/lorix.fish ./usr/include/markdown/markdown.h \
  ./usr/share/doc/lorix/README.md ./usr/share/doc/lorix/LICENSE; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package"
done
grep -qE '^\./usr/lib/.*liblorix-markdown\.a$' <<<"$contents" || fail "no library"
grep -qE '^\./usr/lib/.*pkgconfig/lorix-markdown\.pc$' <<<"$contents" || fail "no .pc file"
grep -qE '^\./usr/lib/.*cmake/lorix-markdown/lorix-markdown-config\.cmake$' <<<"$contents" ||
  fail "no CMake package"
echo "Debian package test passed"
