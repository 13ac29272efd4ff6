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

"$gendata" samples "$WORK" >/dev/null
# page_commands PAGE: the page's example commands, one a line.
page_commands() { sed -n 's/^\.Dl \(N=0; .*\)$/\1/p' "$1"; }
run_page() {
  local command
  while IFS= read -r command; do
    (cd "$WORK" && eval "$command") || return 1
  done < <(page_commands "$1")
}
run_page "$src/rosterlist/gametools-players.5" >"$WORK/players-shown"
run_page "$src/postcheck/gametools-mail.5" >"$WORK/mail-shown"
echo "  the first listing line: $("${TOOL[@]}" "$WORK/players.dat" | head -1)"
shows() { grep -qE "$2" "$WORK/$1"; }
check "the player page's commands all run" test "$(page_commands "$src/rosterlist/gametools-players.5" | wc -l)" -ge 4
check "sex 1 (M), class 4 (Wa) and level 27" shows players-shown '^0000000 +1 +4 +27$'
check "gold 15320 and bank 250000" shows players-shown '^0000364 +15320 +250000$'
check "the identifier 1001" shows players-shown '^0001020 +1001$'
check "the name Aldric, then zero bytes" shows players-shown '^0001147 +A +l +d +r +i +c +\\0'
check "as the listing shows the first player" test \
  "$("${TOOL[@]}" "$WORK/players.dat" | head -1)" = \
  "    1. ID:  1001 (M) [27 Wa] Aldric               15320g    250000b"
# The mail page reads record 0: its mark and its recipient.
mark=$(od -A n -t d4 -N 4 "$WORK/mail.dat" | tr -d ' ')
name=$(dd if="$WORK/mail.dat" bs=1 skip=24 count=76 2>/dev/null | tr -d '\0')
check "the mail page's commands run, its mark among what they show" \
  shows mail-shown "^0000000 +$mark\$"
waiting_answer() {
  local status=0
  "$postcheck" "$WORK/mail.dat" "$name" || status=$?
  [ "$mark" = -1 ] && [ "$status" = 0 ] || { [ "$mark" != -1 ] && [ "$status" = 1 ]; }
}
check "and postcheck answers for the recipient as the mark says ($name, $mark)" waiting_answer
finish
