#!/usr/bin/env bash
# Windows only: the listing on a console. Names are read in the ANSI code
# page, in which a Windows game writes them, and written with the console's
# wide API, so that they show as written whatever the console's own code
# page: the letters 0x80 to 0x9F of code page 1252, the two-byte characters
# of code page 932. Controls show as '?', and names are padded to the columns
# they take. Wine sets its code pages from LC_ALL (ja_JP.UTF-8: 932), and
# draws its console on the Unix terminal in UTF-8, with cursor escapes of its
# own, which are taken out here. To a pipe the bytes go out as stored.
# usage: windows_console.sh EMULATOR ROSTERLIST
EMULATOR=$1 ROSTERLIST=$2
TOOL=("$EMULATOR" "$ROSTERLIST")
. "$(dirname "$0")/lib.sh"
on_terminal=$TESTS/on_terminal.py

# console_case TITLE LOCALE STORED SHOWN COLUMNS: as locale_case in
# rosterlist/e2e.sh, the shown names in UTF-8 as the console draws them.
console_case() {
  local title=$1 locale=$2 missing
  missing=$(locale_missing "$locale")
  if [ -n "$missing" ]; then
    skip "$title: on the console" "$missing"
    skip "$title: every line takes the same columns" "$missing"
    skip "$title: to a pipe, as stored" "$missing"
    return
  fi
  named_players "$3" >"$WORK/players.dat"
  shown_listing "$4" "$5" >"$WORK/shown"
  stored_listing "$3" $'\r\n' >"$WORK/stored"
  on_console() {
    env LC_ALL="$locale" python3 "$on_terminal" stdout "$EMULATOR" "$ROSTERLIST" "$WORK/players.dat" |
      sed $'s/\x1b\\[[0-9;?]*[A-Za-z]//g; s/\r$//'
  }
  # The console's text and the pipe's bytes are compared as they are.
  as_is=1 expect "$title: on the console" 0 "file:$WORK/shown" "" -- on_console
  check "$title: every line takes the same columns" same_columns utf-8 "$WORK/out"
  as_is=1 expect "$title: to a pipe, as stored" 0 "file:$WORK/stored" "" -- \
    env LC_ALL="$locale" "$EMULATOR" "$ROSTERLIST" "$WORK/players.dat"
}

western_stored=(Anna $'\x8a\xe1rka' $'\x8cdipe' $'\x9e\x9ai\x9ee' $'\x9fvonne' $'Evil\e[2J\t'
  $'Und\x81ef')
western_shown=(Anna 'Šárka' 'Œdipe' 'žšiže' 'Ÿvonne' 'Evil?[2J?' 'Und?ef')
western_columns=(4 5 5 5 6 9 6)
console_case "code page 1252" C.UTF-8 western_stored western_shown western_columns

japanese_stored=(Anna $'\x93\xfa\x96{' $'\xb1\xb2\xb3' $'\x83e\x83X\x83g\x91\xbe\x98Y' $'Evil\e[2J'
  $'ab\x93')
japanese_shown=(Anna '日本' 'ｱｲｳ' 'テスト太郎' 'Evil?[2J' 'ab?')
japanese_columns=(4 4 3 10 8 3)
console_case "code page 932" ja_JP.UTF-8 japanese_stored japanese_shown japanese_columns
# A listing of several pieces (the console writer converts and writes up to
# 64 KiB of whole lines at a time), its text checked whole on the console:
# 6,000 players, about 400 KB.
big_stored=() big_shown=() big_columns=()
for i in $(seq 0 2999); do
  big_stored+=("$(printf 'Player%04d' "$i")" $'\x93\xfa\x96{'"$i")
  big_shown+=("$(printf 'Player%04d' "$i")" "日本$i")
  big_columns+=(10 $((4 + ${#i})))
done
console_case "code page 932, 6,000 players" ja_JP.UTF-8 big_stored big_shown big_columns
finish
