#!/usr/bin/env bash
# What `cmake --install` lays out, and that the installed programs run: the
# programs, their pages and the licence; Debian's and RPM's own documents
# only go into those packages.
# usage: install.sh BUILD_DIR
build=$(realpath "$1")
TOOL=(rosterlist)
. "$(dirname "$0")/../lib.sh"

# Another program's files in the folders that programs share.
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/man/man1"
touch "$WORK/prefix/bin/other" && echo other | gzip >"$WORK/prefix/share/man/man1/other.1.gz"
cmake --install "$build" --prefix "$WORK/prefix" >/dev/null
(cd "$WORK/prefix" && find . -type f ! -name 'other*' | sort) >"$WORK/files"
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

# The README's uninstall, run as written there but for the build folder:
# nothing of ours is left, not even the licence's folder, and the shared
# folders stay with the other program's files.
uninstall=$(grep '^xargs rm < build/install_manifest.txt' "$TESTS/../README.md")
(cd "$WORK" && eval "${uninstall//build\/install_manifest.txt/\"$build/install_manifest.txt\"}")
check "the README's uninstall leaves only the other program's files and folders" \
  test "$(cd "$WORK/prefix" && find . | sort | tr '\n' ' ')" = \
  ". ./bin ./bin/other ./share ./share/doc ./share/man ./share/man/man1 ./share/man/man1/other.1.gz ./share/man/man5 "
finish
