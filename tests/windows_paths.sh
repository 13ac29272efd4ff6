#!/usr/bin/env bash
# Windows only: paths and names beyond the ANSI code page. Any path opens as
# typed, never as a look-alike; a name the code page cannot hold has no mail,
# and one it holds is compared in the code page's bytes, as a Windows game
# stores it; a reader that goes away is reported as a broken pipe.
# usage: windows_paths.sh EMULATOR HOLDOPEN POSTCHECK ROSTERLIST
EMULATOR=$1 HOLDOPEN=$2 POSTCHECK=$3 ROSTERLIST=$4
TOOL=("$EMULATOR" "$POSTCHECK")
. "$(dirname "$0")/lib.sh"

# Wine passes the Unix command line on as UTF-16 when the Unix side speaks
# UTF-8; the files here are built byte by byte in the C locale.
wine=(env LC_ALL=C.UTF-8 "$EMULATOR")
opening_mail="Error opening mail file for read"
opening_players="error opening playerfile"

dir="$WORK/Дом_日本/игра データ"
mkdir -p "$dir"
{
  mail_record -1 Ann
  mail_record -1 Ana
  mail_record -1 Lukasz
  mail_record -1 $'M\xfcller' # Müller in Windows-1252, Wine's ANSI code page here
} >"$dir/почта.dat"
player_record 1 4 27 15320 250000 1001 Aldric >"$dir/игроки.dat"
listing_line 1 1001 M 27 Wa Aldric 15320 250000 >"$WORK/listing"

expect "postcheck: a mail file in a Cyrillic and CJK folder" 0 "" "" -- \
  "${wine[@]}" "$POSTCHECK" "$dir/почта.dat" Ann
expect "rosterlist: a player file in a Cyrillic and CJK folder" 0 "file:$WORK/listing" "" -- \
  "${wine[@]}" "$ROSTERLIST" "$dir/игроки.dat"
expect "postcheck: a missing file there is missing" 1 "" \
  "$opening_mail: No such file or directory"$'\n' -- "${wine[@]}" "$POSTCHECK" "$dir/нет.dat" Ann
expect "rosterlist: a missing file there is missing" 1 "" \
  "$opening_players: No such file or directory"$'\n' -- "${wine[@]}" "$ROSTERLIST" "$dir/нет.dat"

# Best fit would make ā an a: a file that does not exist would be taken for
# one that does.
mkdir "$WORK/bf"
cp "$dir/игроки.dat" "$WORK/bf/players.dat"
cp "$dir/почта.dat" "$WORK/bf/mail.dat"
expect "rosterlist: plāyers.dat is not players.dat" 1 "" \
  "$opening_players: No such file or directory"$'\n' -- "${wine[@]}" "$ROSTERLIST" "$WORK/bf/plāyers.dat"
expect "postcheck: māil.dat is not mail.dat" 1 "" \
  "$opening_mail: No such file or directory"$'\n' -- "${wine[@]}" "$POSTCHECK" "$WORK/bf/māil.dat" Ann

# Names: a character outside the code page cannot be in a name the game
# wrote in it; one inside is compared in the code page's bytes.
for name in Āna Łukasz; do
  expect "postcheck: $name is nobody's name here" 1 "" "" -- \
    "${wine[@]}" "$POSTCHECK" "$dir/почта.dat" "$name"
done
expect "postcheck: Ana is still found" 0 "" "" -- "${wine[@]}" "$POSTCHECK" "$dir/почта.dat" Ana
expect "postcheck: Müller, stored in the code page, is found" 0 "" "" -- \
  "${wine[@]}" "$POSTCHECK" "$dir/почта.dat" Müller

# The deny-write refusal holds on such a path, with a holder that opens the
# file through the wide API.
hold "${wine[@]}" "$HOLDOPEN" write "$dir/почта.dat"
expect "postcheck: refused while the game writes the file" 1 "" \
  "$opening_mail: Permission denied"$'\n' -- "${wine[@]}" "$POSTCHECK" "$dir/почта.dat" Ann
release
hold "${wine[@]}" "$HOLDOPEN" write "$dir/игроки.dat"
expect "rosterlist: refused while the game writes the file" 1 "" \
  "$opening_players: Permission denied"$'\n' -- "${wine[@]}" "$ROSTERLIST" "$dir/игроки.dat"
release

# A reader that goes away: far more listing than a pipe holds.
cp "$dir/игроки.dat" "$WORK/big"
double "$WORK/big" 11
expect "rosterlist: a closed pipe is a broken pipe" 1 "$(head -1 "$WORK/listing")"$'\n' \
  "error writing listing: Broken pipe"$'\n' -- \
  bash -c 'set -o pipefail; "$@" | head -1' _ "${wine[@]}" "$ROSTERLIST" "$WORK/big"

finish
