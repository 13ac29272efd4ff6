#!/usr/bin/env bash
# What `cmake --install` lays out, and that the installed programs run: the
# programs, their pages and the licence; Debian's and RPM's own documents
# only go into those packages.
# usage: install.sh BUILD_DIR
build=$1
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"

cmake --install "$build" --prefix "$WORK/prefix" >/dev/null
(cd "$WORK/prefix" && find . -type f | sort) >"$WORK/files"
cat >"$WORK/expected-files" <<'LIST'
./bin/postcheck
./bin/rosterlist
./share/doc/gametools/LICENSE
./share/man/man1/postcheck.1.gz
./share/man/man1/rosterlist.1.gz
./share/man/man5/gametools-mail.5.gz
./share/man/man5/gametools-players.5.gz
LIST
check "cmake --install lays out the programs, pages and licence, nothing of a package's" \
  cmp -s "$WORK/files" "$WORK/expected-files"
check "the manual pages are gzipped" gzip -t "$WORK"/prefix/share/man/man[15]/*.gz
expect "the installed rosterlist runs" 0 "Usage: $WORK/prefix/bin/rosterlist playerfile-name"$'\n' "" -- \
  "$WORK/prefix/bin/rosterlist"
finish
