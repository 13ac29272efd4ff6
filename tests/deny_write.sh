#!/usr/bin/env bash
# Windows only: while another process holds a data file open for writing, as
# the game does, both tools refuse to open it; a process that only reads it
# is no obstacle; a listing that waits for its reader does not hold the file;
# once the writer has closed it, both open it again.
# usage: deny_write.sh EMULATOR HOLDOPEN POSTCHECK ROSTERLIST
EMULATOR=$1 HOLDOPEN=$2 POSTCHECK=$3 ROSTERLIST=$4
TOOL=("$EMULATOR" "$POSTCHECK")
. "$(dirname "$0")/lib.sh"

mail_record -1 Ann >"$WORK/mail"
player_record 1 4 27 15320 250000 1001 Aldric >"$WORK/players"
listing_line 1 1001 M 27 Wa Aldric 15320 250000 >"$WORK/listing"

for file in mail players; do
  hold "$EMULATOR" "$HOLDOPEN" write "$WORK/$file"
  if [ "$file" = mail ]; then
    expect "postcheck while the game writes the mail file" 1 "" \
      "Error opening mail file for read: Permission denied"$'\n' -- "$EMULATOR" "$POSTCHECK" "$WORK/mail" Ann
  else
    expect "rosterlist while the game writes the player file" 1 "" \
      "error opening playerfile: Permission denied"$'\n' -- "$EMULATOR" "$ROSTERLIST" "$WORK/players"
  fi
  release
done

hold "$EMULATOR" "$HOLDOPEN" read "$WORK/mail"
expect "postcheck while another process reads the mail file" 0 "" "" -- \
  "$EMULATOR" "$POSTCHECK" "$WORK/mail" Ann
release
hold "$EMULATOR" "$HOLDOPEN" read "$WORK/players"
expect "rosterlist while another process reads the player file" 0 "file:$WORK/listing" "" -- \
  "$EMULATOR" "$ROSTERLIST" "$WORK/players"
release

# A listing that waits for its reader, as into a pager, does not keep the
# file: the game opens it for writing meanwhile, and the reader still gets
# the whole listing. 32,768 players, far more listing than a pipe holds.
cp "$WORK/players" "$WORK/big"
double "$WORK/big" 15
awk 'BEGIN { for (n = 1; n <= 32768; n++)
  printf "%5d. ID:  1001 (M) [27 Wa] Aldric               15320g    250000b\n", n }' \
  >"$WORK/big-listing"
rm -f "$WORK/go" "$WORK/started"
{
  "$EMULATOR" "$ROSTERLIST" "$WORK/big" | {
    # The first line, then a reader that waits.
    IFS= read -r first
    touch "$WORK/started"
    wait_for "$WORK/go" 120 || exit 1
    { printf '%s\n' "$first"; cat; } | sed 's/\r$//' >"$WORK/paged"
  }
} 2>"$WORK/paged-err" &
pager=$!
if ! wait_for "$WORK/started" 60; then
  echo "FAIL the listing never reached its reader"
  kill "$pager"
  exit 1
fi
# The game tries until it gets the file, as a save would be retried.
saved=no
for _ in $(seq 100); do
  rm -f "$WORK/ready" "$WORK/stop"
  touch "$WORK/stop" # let go at once once held
  if "$EMULATOR" "$HOLDOPEN" write "$WORK/big" "$WORK/ready" "$WORK/stop" 2>/dev/null; then
    saved=yes
    break
  fi
  sleep 0.2
done
touch "$WORK/go"
wait "$pager"
check "the game opens the file for writing while the listing waits for its reader" \
  test "$saved" = yes
check "and the reader gets the whole listing" cmp -s "$WORK/paged" "$WORK/big-listing"

expect "postcheck once the writer is gone" 0 "" "" -- "$EMULATOR" "$POSTCHECK" "$WORK/mail" Ann
expect "rosterlist once the writer is gone" 0 "file:$WORK/listing" "" -- \
  "$EMULATOR" "$ROSTERLIST" "$WORK/players"
finish
