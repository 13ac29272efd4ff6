#!/usr/bin/env bash
# The commands that the data files' manual pages give for reading a record
# by hand (each `.Dl N=0; ...` line), run as written on the sample files
# that gendata makes: what they show of the first player and of a waiting
# message is what rosterlist lists and what postcheck answers.
# usage: data_pages.sh SOURCE_DIR GENDATA ROSTERLIST POSTCHECK
src=$1 gendata=$2
TOOL=("$3")
postcheck=$4
. "$(dirname "$0")/../lib.sh"
require xxd xxd

"$gendata" samples "$WORK" >/dev/null
# page_commands PAGE: the page's example commands, one a line.
page_commands() { sed -n 's/^\.Dl \(N=0; .*\)$/\1/p' "$1"; }
# run_page PAGE N: each of them, for the record N rather than 0.
run_page() {
  local command
  while IFS= read -r command; do
    (cd "$WORK" && eval "N=$2; ${command#N=0; }") || return 1
  done < <(page_commands "$1")
}
# The mail page is read for the first waiting message: its mark is -1, which
# the decoding by hand must get right. The tests find it on their own.
record=$(od --endian=little -A n -t d4 -w100 "$WORK/mail.dat" | awk '$1 == -1 { print NR - 1; exit }')
players_ran=0 mail_ran=0
run_page "$src/rosterlist/gametools-players.5" 0 >"$WORK/players-shown" || players_ran=$?
run_page "$src/postcheck/gametools-mail.5" "${record:?no waiting message in the samples}" \
  >"$WORK/mail-shown" || mail_ran=$?
echo "  the first listing line: $("${TOOL[@]}" "$WORK/players.dat" | head -1)"
shows() { grep -qE "$2" "$WORK/$1"; }
check "the player page's commands all run, and there are at least 4" test "$players_ran" = 0 -a \
  "$(page_commands "$src/rosterlist/gametools-players.5" | wc -l)" -ge 4
check "the mail page's commands all run" test "$mail_ran" = 0
check "sex 1 (M), class 4 (Wa) and level 27" shows players-shown '^0000000 +1 +4 +27$'
check "gold 15320 and bank 250000" shows players-shown '^0000364 +15320 +250000$'
check "gold 15320 again, decoded from its bytes for any od" shows players-shown '^15320$'
check "the identifier 1001" shows players-shown '^0001020 +1001$'
check "the name Aldric, then zero bytes" shows players-shown '^0001147 +A +l +d +r +i +c +\\0'
check "as the listing shows the first player" test \
  "$("${TOOL[@]}" "$WORK/players.dat" | head -1)" = \
  "    1. ID:  1001 (M) [27 Wa] Aldric               15320g    250000b"
mark=$(od --endian=little -A n -t d4 -j $((100 * record)) -N 4 "$WORK/mail.dat" | tr -d ' ')
name=$(dd if="$WORK/mail.dat" bs=1 skip=$((100 * record + 24)) count=76 2>/dev/null | tr -d '\0')
check "the mail page's commands run, the mark -1 of record $record among what they show" \
  shows mail-shown "^$(printf %07d $((100 * record))) +-1\$"
check "and again, decoded from its bytes for any od" shows mail-shown '^-1$'
waiting_answer() {
  local status=0
  "$postcheck" "$WORK/mail.dat" "$name" || status=$?
  [ "$mark" = -1 ] && [ "$status" = 0 ]
}
check "and postcheck finds mail waiting for its recipient, $name" waiting_answer
finish
