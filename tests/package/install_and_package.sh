#!/usr/bin/env bash
# usage: install_and_package.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # TITLE COMMAND...
  if "${@:2}" >/dev/null 2>&1; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/postcheck bin/rosterlist share/man/man1/postcheck.1 share/man/man1/rosterlist.1; do
  check "install: $file" test -f "$work/prefix/$file"
done
check "install: programs are executable" test -x "$work/prefix/bin/postcheck" -a -x "$work/prefix/bin/rosterlist"
check "installed rosterlist runs" bash -c "'$work/prefix/bin/rosterlist' | grep -qx 'Usage: .*rosterlist playerfile-name'"

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -c "$deb" >"$work/contents"
dpkg-deb -I "$deb" >"$work/info"
for file in usr/bin/postcheck usr/bin/rosterlist usr/share/man/man1/postcheck.1 \
  usr/share/man/man1/rosterlist.1; do
  check "package holds /$file" grep -q " \./$file\$" "$work/contents"
done
check "package name" grep -qx ' Package: gametools' "$work/info"
check "package version" grep -qx " Version: $version" "$work/info"
check "package maintainer" grep -qE '^ Maintainer: .+ <.+@.+>$' "$work/info"
check "package section" grep -qx ' Section: games' "$work/info"
check "package description" grep -qE '^ Description: .*mail and player files' "$work/info"
check "package depends on the C library" grep -qE '^ Depends: .*libc6' "$work/info"
check "package architecture" grep -qx " Architecture: $(dpkg --print-architecture)" "$work/info"
echo "$failures failed"
((failures == 0))
