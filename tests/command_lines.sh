#!/usr/bin/env bash
# Windows only: each tool started with an exact command line, as another
# program may start it (CreateProcessW), rather than as a shell builds one.
# The argument count and the arguments' text must come from one reading of
# that line: where two readings disagree, a name could be taken for another
# player's, and a path for another file.
# usage: command_lines.sh EMULATOR LAUNCH POSTCHECK ROSTERLIST
EMULATOR=$1 LAUNCH=$2 POSTCHECK=$3 ROSTERLIST=$4
TOOL=("$EMULATOR" "$POSTCHECK")
. "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mail_record -1 'Bren"' >q.dat
player_record 1 4 27 15320 250000 1001 Aldric >p.dat
listing=$(listing_line 1 1001 M 27 Wa Aldric 15320 250000)$'\r\n'

# line TITLE STATUS STDOUT STDERR PROGRAM COMMAND_LINE: the texts are
# compared exactly as written, CR LF line ends and the program names of the
# command lines included.
line() {
  printf '%s' "$6" >"$WORK/line"
  as_is=1 expect "$1: $6" "$2" "$3" "$4" -- "$EMULATOR" "$LAUNCH" "$5" "$WORK/line"
}

line "a doubled quote inside quotes is one argument" 1 "" "" \
  "$POSTCHECK" 'postcheck.exe q.dat "Bren"" na"'
line "an escaped quote is part of the name" 0 "" "" \
  "$POSTCHECK" 'postcheck.exe q.dat "Bren\""'
line "an argument glued to the quoted program name is part of that name" 1 "" \
  "error opening playerfile: No such file or directory"$'\r\n' \
  "$ROSTERLIST" '"rosterlist.exe"p.dat x'

line "plain" 1 "" "" "$POSTCHECK" 'postcheck.exe q.dat Bren'
line "plain" 1 "" "Usage: postcheck.exe <filename> <plrname>"$'\r\n' "$POSTCHECK" 'postcheck.exe q.dat'
line "plain" 0 "$listing" "" "$ROSTERLIST" 'rosterlist.exe p.dat'
line "plain" 0 "$listing" "" "$ROSTERLIST" 'rosterlist.exe "p.dat"'
line "plain" 0 "Usage: rosterlist.exe playerfile-name"$'\r\n' "" "$ROSTERLIST" 'rosterlist.exe p.dat x'
finish
