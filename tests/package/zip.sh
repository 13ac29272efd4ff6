#!/usr/bin/env bash
# The Windows .zip as CPack makes it from the Windows build: what it holds,
# and that its programs run (under Wine).
# usage: zip.sh BUILD_DIR EMULATOR
build=$1 EMULATOR=$2
TOOL=("$EMULATOR" rosterlist.exe)
. "$(dirname "$0")/../lib.sh"

(cd "$build" && cpack -G ZIP -B "$WORK/packages") >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; echo "FAIL cpack"; exit 1; }
zip=$(echo "$WORK"/packages/gametools-*-win64.zip)
top=$(basename "$zip" .zip)
(cd "$WORK" && cmake -E tar tf "$zip") | sort >"$WORK/files"
printf "$top/%s\n" LICENSE README.md gametools-mail.html gametools-players.html postcheck.exe \
  postcheck.html rosterlist.exe rosterlist.html \
  >"$WORK/expected-files"
check "the .zip holds both programs, the licence, the README and both pages in HTML" \
  cmp -s "$WORK/files" "$WORK/expected-files"
(cd "$WORK" && cmake -E tar xf "$zip")
check "the pages are HTML" grep -q "<title>POSTCHECK(1)</title>" "$WORK/$top/postcheck.html"

player_record 1 4 27 15320 250000 1001 Aldric >"$WORK/players"
mail_record -1 Aldric >"$WORK/mail"
expect "the unpacked rosterlist.exe lists" 0 \
  "$(listing_line 1 1001 M 27 Wa Aldric 15320 250000)"$'\n' \
  "" -- "$EMULATOR" "$WORK/$top/rosterlist.exe" "$WORK/players"
expect "the unpacked postcheck.exe answers" 0 "" "" -- \
  "$EMULATOR" "$WORK/$top/postcheck.exe" "$WORK/mail" Aldric
finish
