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
    local reader=$!
    # The writer comes once the listing waits for it in its open.
    if ! until_partner_awaited "$reader"; then
      echo "  the listing never waited for the FIFO's writer"
      kill "$reader"
      return 1
    fi
    cat "$WORK/big-and-a-bit" >"$WORK/players.fifo"
    wait "$reader"
  }
  for way in from_pipe from_stdin from_fifo; do
    expect "a pipe is listed to its end: $way" 0 "file:$WORK/big-listing" "" -- \
      "$way" timeout 20 "${TOOL[@]}"
  done

  # A FIFO whose writer is there first, as when the game's export is already
  # waiting: every player it sends is listed and the writer ends well. An
  # open for writing, even a passing one before the real open, would let the
  # writer start and then leave it without a reader. Under strace every stat
  # of the listing is slowed down, which widens any such window to a tenth
  # of a second; the emulated builds run without it. LeakSanitizer cannot
  # work under a tracer, so the sanitized build is traced without it.
  slow_stat=()
  if ((${#TOOL[@]} == 1)) && command -v strace >/dev/null &&
    strace -f -o /dev/null -e inject=%%stat:delay_exit=1 true 2>/dev/null; then
    slow_stat=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
      strace -f -o /dev/null -e inject=%%stat:delay_exit=100000)
  fi
  # writer_first FILE TRIALS: fresh FIFO and writer in each trial.
  writer_first() {
    local file=$1 trials=$2 trial
    "${TOOL[@]}" "$file" >"$WORK/writer-expected"
    for ((trial = 1; trial <= trials; trial++)); do
      rm -f "$WORK/writer.fifo" && mkfifo "$WORK/writer.fifo"
      timeout 20 bash -c 'cat "$1" >"$2"' _ "$file" "$WORK/writer.fifo" &
      local writer=$! status=0 writer_status=0
      if ! until_partner_awaited "$writer"; then
        echo "  trial $trial: the writer never waited for a reader"
        return 1
      fi
      timeout -k 5 20 "${slow_stat[@]}" "${TOOL[@]}" "$WORK/writer.fifo" >"$WORK/writer-out" \
        2>"$WORK/writer-err" || status=$?
      wait "$writer" || writer_status=$?
      if ((status != 0 || writer_status != 0)) || ! cmp -s "$WORK/writer-out" "$WORK/writer-expected"; then
        echo "  trial $trial: status $status, writer status $writer_status," \
          "$(wc -c <"$WORK/writer-out") of $(wc -c <"$WORK/writer-expected") bytes listed"
        return 1
      fi
    done
  }
  head -c $((8 * 1180)) "$WORK/big" >"$WORK/eight"
  head -c $((1200 * 1180)) "$WORK/big" >"$WORK/twelve-hundred"
  cat "$WORK/twelve-hundred" "$WORK/twelve-hundred" >"$WORK/twenty-four-hundred"
  check "a FIFO whose writer waits first: 8 players, 6 trials${slow_stat:+, slow stat}" \
    writer_first "$WORK/eight" 6
  check "a FIFO whose writer waits first: 2,400 players, 6 trials${slow_stat:+, slow stat}" \
    writer_first "$WORK/twenty-four-hundred" 6

  # The player file is held read-only, as the system sees it from outside:
  # the access mode of the descriptor, while the listing waits on a reader of
  # its output that never reads (far more listing than a pipe holds).
  cp "$WORK/big" "$WORK/huge" && double "$WORK/huge" 3
  held_read_only() {
    local file out=$WORK/unread.fifo keep pid link fd="" flags=""
    file=$(realpath "$WORK/huge")
    rm -f "$out" && mkfifo "$out"
    exec {keep}<>"$out"
    "${TOOL[@]}" "$file" >"$out" 2>/dev/null &
    pid=$!
    for _ in $(seq 400); do
      for link in /proc/"$pid"/fd/*; do
        [ "$(readlink "$link" 2>/dev/null)" = "$file" ] && fd=${link##*/}
      done
      [ -n "$fd" ] && break
      sleep 0.05
    done
    [ -n "$fd" ] && flags=$(awk '$1 == "flags:" { print $2 }' "/proc/$pid/fdinfo/$fd")
    kill "$pid" 2>/dev/null
    wait "$pid"
    exec {keep}<&-
    echo "  descriptor ${fd:-not found}, flags ${flags:-unknown}"
    [ -n "$flags" ] && (((8#$flags & 3) == 0)) # O_RDONLY
  }
  check "the player file is open read-only while the listing waits for its reader" held_read_only

  # Nor does a listing look like a save to whatever watches the file: it
  # opens the file and closes it unwritten. A real open for writing
  # afterwards shows that the watch works (the opens keep the kernel from
  # merging two like events into one).
  if command -v inotifywait >/dev/null; then
    no_write_event() {
      inotifywait -m -e open -e close -e modify --format %e "$WORK/big" >"$WORK/events" \
        2>"$WORK/watch-err" &
      local watcher=$!
      for _ in $(seq 200); do grep -q 'Watches established' "$WORK/watch-err" && break; sleep 0.05; done
      "${TOOL[@]}" "$WORK/big" >/dev/null
      : >>"$WORK/big"
      for _ in $(seq 200); do grep -q CLOSE_WRITE "$WORK/events" && break; sleep 0.05; done
      kill "$watcher" && wait "$watcher"
      echo "  events: $(tr '\n' ' ' <"$WORK/events")"
      [ "$(tr '\n' ' ' <"$WORK/events")" = "OPEN CLOSE_NOWRITE,CLOSE OPEN CLOSE_WRITE,CLOSE " ]
    }
    check "a listing is no write to the file's watchers (inotify)" no_write_event
  else
    echo "skip a listing is no write to the file's watchers: no inotifywait (Debian inotify-tools)"
  fi

  # A file on a read-only mount cannot be written, even by root.
  mkdir -p "$WORK/ro-source" "$WORK/ro"
  cp "$WORK/three" "$WORK/ro-source/players"
  on_read_only_mount() {
    unshare -m bash -c 'mount --bind -o ro "$1" "$2" || exit 99; shift 2; "$@"' _ \
      "$WORK/ro-source" "$WORK/ro" "$@"
  }
  if on_read_only_mount true 2>/dev/null; then
    expect "a file on a read-only mount is refused" 1 "" "$opening: Read-only file system"$'\n' -- \
      on_read_only_mount "${TOOL[@]}" "$WORK/ro/players"
  else
    echo "skip a file on a read-only mount: this machine allows no read-only bind mount"
  fi

  # Names are the players' own bytes. On a terminal, every character of a
  # name that the terminal would act on is shown as '?', and what follows
  # lines up as for that shown name; to a pipe, names go out as stored, even
  # while standard input is a terminal.
  stored=($'Evil\e[2J' $'\e]52;c;aGk=\a' $'Carriage\rReturn' $'Tab\tNew\nline'
    $'\xe2\x80\xaeReversed' $'\xc2\x9b31mRed\x7f' $'\x9b31m8bit\xe9'
    $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9' "$(printf '\e%.0s' {1..33})")
  shown=($'Evil?[2J' '?]52;c;aGk=?' 'Carriage?Return' 'Tab?New?line' '?Reversed' '?31mRed?'
    $'?31m8bit\xe9' $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9'
    "$(printf '?%.0s' {1..33})")
  for i in "${!stored[@]}"; do
    player_record 1 4 27 "$i" -1 $((100 + i)) "${stored[i]}"
  done >"$WORK/hostile"
  for i in "${!stored[@]}"; do
    line $((i + 1)) $((100 + i)) M 27 Wa "${stored[i]}" "$i" -1
  done >"$WORK/hostile-as-stored"
  for i in "${!shown[@]}"; do
    line $((i + 1)) $((100 + i)) M 27 Wa "${shown[i]}" "$i" -1
  done >"$WORK/hostile-on-terminal"
  on_terminal=$(dirname "$0")/../on_terminal.py
  expect "on a terminal, names show no control characters" 0 "file:$WORK/hostile-on-terminal" "" -- \
    python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/hostile"
  no_control_functions() {
    ! grep -qP '[\x01-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80[\xaa-\xae]|\xe2\x81[\xa6-\xa9]' "$1"
  }
  hostile_on_terminal() {
    python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/hostile" >"$WORK/hostile-shown" &&
      no_control_functions "$WORK/hostile-shown"
  }
  check "and nothing a terminal acts on reaches it" hostile_on_terminal
  expect "to a pipe, names go out as stored, stdin a terminal or not" 0 \
    "file:$WORK/hostile-as-stored" "" -- python3 "$on_terminal" stdin "${TOOL[@]}" "$WORK/hostile"

  # On a terminal the rule follows the terminal's character set, as the
  # locale gives it, and names are padded to the columns they take there:
  # every line as wide as the others. columns.py, with Python's Unicode
  # database, checks that apart from the program's own reckoning. To a pipe
  # the same names go out as stored, padded by bytes, in every locale.
  # locale_case TITLE LOCALE ENCODING STORED SHOWN COLUMNS: the last three
  # name arrays: each name as stored, as the terminal is to show it, and the
  # columns it is to take there.
  locale_case() {
    local title=$1 locale=$2 encoding=$3
    if [ -n "${GAMETOOLS_NO_LOCALES:-}" ]; then
      echo "skip $title: $GAMETOOLS_NO_LOCALES"
      return
    fi
    if ! locale -a 2>/dev/null | grep -qix "$(echo "$locale" | sed 's/-//g; s/UTF8$/utf8/')"; then
      echo "skip $title: locale $locale is missing (scripts/test.sh makes it)"
      return
    fi
    named_players "$4" >"$WORK/$locale.dat"
    shown_listing "$5" "$6" >"$WORK/$locale.shown"
    stored_listing "$4" >"$WORK/$locale.stored"
    expect "$title: on a terminal" 0 "file:$WORK/$locale.shown" "" -- \
      env LC_ALL="$locale" python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/$locale.dat"
    columns_on_terminal() {
      env LC_ALL="$locale" python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/$locale.dat" \
        >"$WORK/$locale.on-terminal" && same_columns "$encoding" "$WORK/$locale.on-terminal"
    }
    check "$title: every line takes the same columns" columns_on_terminal
    expect "$title: to a pipe, as stored" 0 "file:$WORK/$locale.stored" "" -- \
      env LC_ALL="$locale" "${TOOL[@]}" "$WORK/$locale.dat"
  }
  utf8_stored=(Anna $'\xc5\xa0\xc3\xa1rka' $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9'
    $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e' $'\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4'
    $'Zoe\xcc\x88 Ame\xcc\x81lie' $'\xe5\xa4\xaa\xe9\x83\x8e\xf0\x9f\x90\x89' $'Evil\e[2J\xc2\x9b')
  utf8_shown=("${utf8_stored[@]:0:7}" 'Evil?[2J?')
  utf8_columns=(4 5 7 6 6 10 6 9)
  locale_case "UTF-8: Latin, Cyrillic, CJK, Hangul, combining marks" C.UTF-8 utf-8 \
    utf8_stored utf8_shown utf8_columns
  latin1_stored=(Anna $'Ren\xe9' $'Lat\xc3\x9b2J' $'\x85Next' $'Evil\e[2J\x7f')
  latin1_shown=(Anna $'Ren\xe9' $'Lat\xc3?2J' '?Next' 'Evil?[2J?')
  latin1_columns=(4 4 7 5 9)
  locale_case "ISO-8859-1: 0x80 to 0x9F are controls" en_US.ISO-8859-1 latin-1 \
    latin1_stored latin1_shown latin1_columns
  koi8_stored=(Anna $'\xe4\xcf\xcd' $'\x9b\x80\x9f box' $'Evil\e[2J')
  koi8_shown=(Anna $'\xe4\xcf\xcd' $'\x9b\x80\x9f box' 'Evil?[2J')
  koi8_columns=(4 3 7 8)
  locale_case "KOI8-R: 0x80 to 0x9F are letters and lines" ru_RU.KOI8-R koi8_r \
    koi8_stored koi8_shown koi8_columns
  eucjp_stored=(Anna $'\x8e\xb1\x8e\xb2\x8e\xb3' $'\xc6\xfc\xcb\xdc' $'ab\x8e' $'Evil\e[2J')
  eucjp_shown=(Anna $'\x8e\xb1\x8e\xb2\x8e\xb3' $'\xc6\xfc\xcb\xdc' 'ab?' 'Evil?[2J')
  eucjp_columns=(4 3 4 3 8)
  locale_case "EUC-JP: half-width katakana and kanji" ja_JP.EUC-JP euc_jp \
    eucjp_stored eucjp_shown eucjp_columns
  # The C locale says nothing of the terminal: the UTF-8 rule, and bytes for
  # columns, so the columns drift after a name that is not ASCII.
  c_stored=(Anna $'\xd0\x94\xd0\xbe\xd0\xbc' $'Evil\e[2J\xc2\x9b')
  c_shown=(Anna $'\xd0\x94\xd0\xbe\xd0\xbc' 'Evil?[2J?')
  named_players c_stored >"$WORK/C.dat"
  stored_listing c_shown >"$WORK/C.shown"
  expect "C: on a terminal, padded by bytes" 0 "file:$WORK/C.shown" "" -- \
    env LC_ALL=C python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/C.dat"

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
    # A pipe is only read: one its user may read but not write is listed.
    mkfifo -m 644 "$SHARED/players.fifo"
    from_readable_fifo() {
      timeout 20 bash -c 'cat "$1" >"$2"' _ "$WORK/three" "$SHARED/players.fifo" &
      local writer=$! status=0 nobody
      until_partner_awaited "$writer" || return 98
      nobody_tool nobody
      timeout -k 5 20 "${nobody[@]}" "$SHARED/players.fifo" || status=$?
      wait "$writer" && return "$status"
    }
    expect "a FIFO its user may read but not write is listed" 0 "file:$WORK/three-lines" "" -- \
      from_readable_fifo
  fi
fi

finish
