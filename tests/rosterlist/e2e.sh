#!/usr/bin/env bash
# End-to-end cases for the built rosterlist.
# usage: e2e.sh NOARGV|none TOOL...   (TOOL may start with an emulator)
NOARGV=$1
shift
TOOL=("$@")
. "$(dirname "$0")/../lib.sh"

usage="Usage: ${TOOL[-1]} playerfile-name"$'\n'
opening="error opening playerfile"
writing="error writing listing"

# The expected line, from the shell's own printf with the listing's format.
line() { printf '%5d. ID: %5d (%c) [%2d %s] %-16s %9dg %9db\n' "$@"; }

player_record 1 4 27 15320 250000 1001 Aldric >"$WORK/aldric"
player_record 2 1 200 -1 -1 7 "Eighteen Character" >"$WORK/eighteen"
player_record 9 0 3 0 0 5 "" >"$WORK/nameless"
cat "$WORK/aldric" "$WORK/eighteen" "$WORK/nameless" >"$WORK/three"
{
  cat "$WORK/aldric" "$WORK/eighteen"
  head -c 100 "$WORK/nameless"
} >"$WORK/two-and-a-bit"
: >"$WORK/empty"
{
  line 1 1001 M 27 Wa Aldric 15320 250000
  line 2 7 F 200 Mu "Eighteen Character" -1 -1
} >"$WORK/two-lines"
{
  cat "$WORK/two-lines"
  line 3 5 - 3 -- "" 0 0
} >"$WORK/three-lines"

usage_case() { expect "usage for $# arguments" 0 "$usage" "" -- "${TOOL[@]}" "$@"; }
usage_case
usage_case "$WORK/three" "$WORK/three"

expect "an exact multiple of the record size is listed in full" 0 "file:$WORK/three-lines" "" -- \
  "${TOOL[@]}" "$WORK/three"
expect "a short final piece is not listed" 0 "file:$WORK/two-lines" "" -- \
  "${TOOL[@]}" "$WORK/two-and-a-bit"
expect "an empty file lists nothing" 0 "" "" -- "${TOOL[@]}" "$WORK/empty"

# Numbers count lines, whatever the ids; enough records for several reads.
for i in $(seq 250); do cat "$WORK/aldric"; done >"$WORK/many"
for i in $(seq 250); do line "$i" 1001 M 27 Wa Aldric 15320 250000; done >"$WORK/many-lines"
expect "250 records are numbered 1 to 250" 0 "file:$WORK/many-lines" "" -- "${TOOL[@]}" "$WORK/many"

expect "missing file" 1 "" "$opening: No such file or directory"$'\n' -- \
  "${TOOL[@]}" "$WORK/no-such-file"
if ((windows)); then
  expect "a directory" 1 "" "$opening: Permission denied"$'\n' -- "${TOOL[@]}" "$WORK"
else
  expect "a directory" 1 "" "$opening: Is a directory"$'\n' -- "${TOOL[@]}" "$WORK"
fi

# The player file is never written, whatever the standard streams are: a
# standard stream left closed must not become the player file, and a listing
# must not go into the file it lists. 1536 records, so that the listing
# passes stdio's buffers many times over.
cp "$WORK/three" "$WORK/big"
double "$WORK/big" 9
cp "$WORK/big" "$WORK/big.orig"
intact() { check "$1: the player file is unchanged" cmp -s "$WORK/big" "$WORK/big.orig"; }
listed_into() { local file=$1; shift; "$@" "$file" >>"$file"; }

"${TOOL[@]}" "$WORK/big" >/dev/null 2>&1
intact "a plain listing"
expect "standard output closed" 1 "" "$writing: Bad file descriptor"$'\n' -- \
  bash -c '"$@" >&-' _ "${TOOL[@]}" "$WORK/big"
intact "standard output closed"
expect "standard error closed, a full disk" 1 "" "" -- \
  bash -c '"$@" 2>&- >/dev/full' _ "${TOOL[@]}" "$WORK/big"
intact "standard error closed, a full disk"
expect "standard error closed, a broken pipe" 1 "$(line 1 1001 M 27 Wa Aldric 15320 250000)"$'\n' "" -- \
  bash -c 'set -o pipefail; trap "" PIPE; "$@" 2>&- | head -1' _ "${TOOL[@]}" "$WORK/big"
intact "standard error closed, a broken pipe"
expect "listed onto itself" 1 "" "$writing: input file is output file"$'\n' -- \
  listed_into "$WORK/big" "${TOOL[@]}"
intact "listed onto itself"

if ((windows)); then
  # Standard output is text there: every line ends in CR LF, and nothing else
  # differs (the cases above compare with the CRs taken out).
  "${TOOL[@]}" "$WORK/three" >"$WORK/crlf"
  crlf_lines() {
    [ "$(grep -c $'\r$' "$WORK/crlf")" = 3 ] && [ "$(wc -l <"$WORK/crlf")" = 3 ] &&
      cmp -s <(sed 's/\r$//' "$WORK/crlf") "$WORK/three-lines"
  }
  check "lines end in CR LF on Windows" crlf_lines
else
  expect "a listing to a full disk fails" 1 "" "$writing: No space left on device"$'\n' -- \
    bash -c '"$@" >/dev/full' _ "${TOOL[@]}" "$WORK/three"
  expect "a listing to a closed standard output fails" 1 "" "$writing: Bad file descriptor"$'\n' -- \
    bash -c '"$@" >&-' _ "${TOOL[@]}" "$WORK/three"
  expect "nothing to write needs no standard output" 0 "" "" -- \
    bash -c '"$@" >&-' _ "${TOOL[@]}" "$WORK/empty"
  expect "a usage line to a full disk fails" 1 "" "$writing: No space left on device"$'\n' -- \
    bash -c '"$@" >/dev/full' _ "${TOOL[@]}"

  # A pipe is listed to its end, whatever way it comes: exactly what the
  # regular file gives, short final piece included. Enough records that the
  # writer has to wait for the listing to read.
  { cat "$WORK/big"; head -c 1000 "$WORK/aldric"; } >"$WORK/big-and-a-bit"
  "${TOOL[@]}" "$WORK/big-and-a-bit" >"$WORK/big-listing"
  check "the regular file is listed in full" test "$(wc -l <"$WORK/big-listing")" = 1536
  from_pipe() { "$@" <(cat "$WORK/big-and-a-bit"); }
  from_stdin() { cat "$WORK/big-and-a-bit" | "$@" /dev/stdin; }
  from_fifo() {
    rm -f "$WORK/players.fifo" && mkfifo "$WORK/players.fifo"
    "$@" "$WORK/players.fifo" &
    sleep 0.5 # the writer comes after the listing has started
    cat "$WORK/big-and-a-bit" >"$WORK/players.fifo"
    wait $!
  }
  for way in from_pipe from_stdin from_fifo; do
    expect "a pipe is listed to its end: $way" 0 "file:$WORK/big-listing" "" -- \
      "$way" timeout 20 "${TOOL[@]}"
  done

  if [ "$NOARGV" != none ]; then
    expect "no argv[0] at all" 0 "Usage: rosterlist playerfile-name"$'\n' "" -- \
      "$NOARGV" "${TOOL[-1]}"
  fi

  if can_drop_privileges; then
    make_shared_dir
    cp "$WORK/three" "$SHARED/writable"
    cp "$WORK/three" "$SHARED/read-only"
    chown 65534:65534 "$SHARED/writable" "$SHARED/read-only"
    chmod 644 "$SHARED/writable"
    chmod 444 "$SHARED/read-only"
    expect "a file its user may write is listed" 0 "file:$WORK/three-lines" "" -- \
      as_nobody "$SHARED/writable"
    expect "a read-only file is refused" 1 "" "$opening: Permission denied"$'\n' -- \
      as_nobody "$SHARED/read-only"
  fi
fi

finish
