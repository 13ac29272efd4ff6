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
line() { listing_line "$@"; }
on_terminal=$TESTS/on_terminal.py

# Names as stored, and as a terminal is to show them: controls of every kind
# as '?'.
hostile_stored=($'Evil\e[2J' $'\e]52;c;aGk=\a' $'Carriage\rReturn' $'Tab\tNew\nline'
  $'\xe2\x80\xaeReversed' $'\xc2\x9b31mRed\x7f' $'\x9b31m8bit\xe9'
  $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9' "$(printf '\e%.0s' {1..33})")
hostile_shown=($'Evil?[2J' '?]52;c;aGk=?' 'Carriage?Return' 'Tab?New?line' '?Reversed' '?31mRed?'
  $'?31m8bit\xe9' $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9'
  "$(printf '?%.0s' {1..33})")

setup() {
  local f=$FIXTURE i
  player_record 1 4 27 15320 250000 1001 Aldric >"$f/aldric"
  player_record 2 1 200 -1 -1 7 "Eighteen Character" >"$f/eighteen"
  player_record 9 0 3 0 0 5 "" >"$f/nameless"
  cat "$f/aldric" "$f/eighteen" "$f/nameless" >"$f/three"
  { cat "$f/aldric" "$f/eighteen" && head -c 100 "$f/nameless"; } >"$f/two-and-a-bit"
  : >"$f/empty"
  {
    line 1 1001 M 27 Wa Aldric 15320 250000
    line 2 7 F 200 Mu "Eighteen Character" -1 -1
  } >"$f/two-lines"
  { cat "$f/two-lines" && line 3 5 - 3 -- "" 0 0; } >"$f/three-lines"
  # Numbers count lines, whatever the ids; enough records for several reads.
  for i in $(seq 250); do cat "$f/aldric"; done >"$f/many"
  for i in $(seq 250); do line "$i" 1001 M 27 Wa Aldric 15320 250000; done >"$f/many-lines"
  # 1536 records, so that a listing passes stdio's buffers many times over,
  # and its listing; the same with a short piece after it.
  cp "$f/three" "$f/big"
  double "$f/big" 9
  cp "$f/three-lines" "$f/big-listing"
  double "$f/big-listing" 9
  awk '{ sub(/^ *[0-9]+\./, sprintf("%5d.", NR)); print }' "$f/big-listing" >"$f/big-listing.numbered"
  mv "$f/big-listing.numbered" "$f/big-listing"
  { cat "$f/big" && head -c 1000 "$f/aldric"; } >"$f/big-and-a-bit"
  head -c $((8 * 1180)) "$f/big" >"$f/eight"
  head -8 "$f/big-listing" >"$f/eight-listing"
  head -c $((1200 * 1180)) "$f/big" >"$f/twelve-hundred"
  cat "$f/twelve-hundred" "$f/twelve-hundred" >"$f/twenty-four-hundred"
  awk 'NR <= 1200' "$f/big-listing" >"$f/twelve-hundred-listing"
  awk '{ print } END { }' "$f/twelve-hundred-listing" "$f/twelve-hundred-listing" |
    awk '{ sub(/^ *[0-9]+\./, sprintf("%5d.", NR)); print }' >"$f/twenty-four-hundred-listing"
  # Far more listing than a pipe holds, for a reader that never reads.
  cp "$f/big" "$f/huge" && double "$f/huge" 3
  for i in "${!hostile_stored[@]}"; do
    player_record 1 4 27 "$i" -1 $((100 + i)) "${hostile_stored[i]}"
  done >"$f/hostile"
  for i in "${!hostile_stored[@]}"; do
    line $((i + 1)) $((100 + i)) M 27 Wa "${hostile_stored[i]}" "$i" -1
  done >"$f/hostile-as-stored"
  for i in "${!hostile_shown[@]}"; do
    line $((i + 1)) $((100 + i)) M 27 Wa "${hostile_shown[i]}" "$i" -1
  done >"$f/hostile-on-terminal"
  # For the README's sorts: names with blanks and numbers in them, each
  # player first by one field (ids 1 to 3: level, gold, bank) and last by
  # the others.
  {
    player_record 1 1 60 7 20 1 "Top Level 1"
    player_record 1 3 12 50000 10 2 "Rich 2 3 4"
    player_record 1 4 5 100 999999 3 "Old 99999 Guard"
    player_record 2 4 4 5 5 4 "Wa 2"
  } >"$f/sortable"
}

cases() {
  local f=$FIXTURE
  usage_case() { expect "usage for $# arguments" 0 "$usage" "" -- "${TOOL[@]}" "$@"; }
  usage_case
  usage_case "$f/three" "$f/three"

  expect "an exact multiple of the record size is listed in full" 0 "file:$f/three-lines" "" -- \
    "${TOOL[@]}" "$f/three"
  expect "a short final piece is not listed" 0 "file:$f/two-lines" "" -- \
    "${TOOL[@]}" "$f/two-and-a-bit"
  expect "an empty file lists nothing" 0 "" "" -- "${TOOL[@]}" "$f/empty"
  expect "250 records are numbered 1 to 250" 0 "file:$f/many-lines" "" -- "${TOOL[@]}" "$f/many"
  expect "1536 records, listed in full" 0 "file:$f/big-listing" "" -- "${TOOL[@]}" "$f/big"
  # On a small stack, as a login may have; to a pipe and to a terminal in
  # UTF-8, where each name is read by the locale's rule. An emulator has a
  # stack of its own: natively only.
  if ((windows == 0 && ${#TOOL[@]} == 1)); then
    local small_stack=(bash -c 'ulimit -s 64 && exec "$@"' _)
    expect "on a stack of 64 KiB, 1536 records listed in full" 0 "file:$f/big-listing" "" -- \
      "${small_stack[@]}" "${TOOL[@]}" "$f/big"
    small_stack_terminal() {
      env LC_ALL=C.UTF-8 python3 "$on_terminal" stdout "${small_stack[@]}" "${TOOL[@]}" \
        "$f/hostile" >"$WORK/small-stack-shown" &&
        [ "$(wc -l <"$WORK/small-stack-shown")" = "${#hostile_stored[@]}" ] &&
        ! grep -qP '[\x01-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80[\xaa-\xae]' "$WORK/small-stack-shown"
    }
    check "on a stack of 64 KiB, on a terminal in UTF-8, names show no controls" small_stack_terminal
  else
    skip "on a stack of 64 KiB, 1536 records listed in full" "an emulator's stack is its own"
    skip "on a stack of 64 KiB, on a terminal in UTF-8, names show no controls" \
      "an emulator's stack is its own"
  fi

  # The README's ways to pick players from a listing, run as written there:
  # the first line of each sort, and the players of the class Wa.
  readme_picks() {
    local pipeline picks=""
    while IFS= read -r pipeline; do
      pipeline=${pipeline/%| head/| head -1}
      pipeline=${pipeline/%| less/| cat} # the pager, without a terminal
      picks+=$("${TOOL[@]}" "$f/sortable" | eval "${pipeline/#rosterlist \/srv\/game\/players.dat |/}" |
        tr -d '\r' | sed -n 's/^ *[0-9]*\. ID: *\([0-9]*\).*/\1/p' | tr '\n' ' ')
    done < <(grep '^rosterlist /srv/game/players.dat |' "$TESTS/../README.md")
    echo "  the picks' ids: $picks"
    [ "$picks" = "1 2 3 3 4 " ]
  }
  check "the README's sorts by level, gold and bank, and its pick of a class" readme_picks

  expect "missing file" 1 "" "$opening: No such file or directory"$'\n' -- \
    "${TOOL[@]}" "$WORK/no-such-file"
  if ((windows)); then
    expect "a directory" 1 "" "$opening: Permission denied"$'\n' -- "${TOOL[@]}" "$f"
  else
    expect "a directory" 1 "" "$opening: Is a directory"$'\n' -- "${TOOL[@]}" "$f"
  fi

  # The player file is never written, whatever the standard streams are: a
  # standard stream left closed must not become the player file, and a
  # listing must not go into the file it lists. Each way lists a copy of the
  # big file, which is then as it was.
  plainly() { "${TOOL[@]}" "$1" >/dev/null 2>&1; }
  output_closed() { bash -c '"$@" >&-' _ "${TOOL[@]}" "$1"; }
  errors_closed_disk_full() { bash -c '"$@" 2>&- >/dev/full' _ "${TOOL[@]}" "$1"; }
  errors_closed_pipe_broken() {
    bash -c 'set -o pipefail; trap "" PIPE; "$@" 2>&- | head -1' _ "${TOOL[@]}" "$1"
  }
  onto_itself() { "${TOOL[@]}" "$1" >>"$1"; }
  on_a_copy() { cp "$f/big" "$WORK/copy" && "$1" "$WORK/copy"; }
  unchanged() {
    cp "$f/big" "$WORK/copy"
    "$1" "$WORK/copy" >/dev/null 2>&1 || true
    cmp -s "$WORK/copy" "$f/big"
  }
  check "a plain listing: the player file is unchanged" unchanged plainly
  expect "standard output closed" 1 "" "$writing: Bad file descriptor"$'\n' -- \
    on_a_copy output_closed
  check "standard output closed: the player file is unchanged" unchanged output_closed
  expect "standard error closed, a full disk" 1 "" "" -- on_a_copy errors_closed_disk_full
  check "standard error closed, a full disk: the player file is unchanged" unchanged \
    errors_closed_disk_full
  expect "standard error closed, a broken pipe" 1 "$(line 1 1001 M 27 Wa Aldric 15320 250000)"$'\n' \
    "" -- on_a_copy errors_closed_pipe_broken
  check "standard error closed, a broken pipe: the player file is unchanged" unchanged \
    errors_closed_pipe_broken
  expect "listed onto itself" 1 "" "$writing: input file is output file"$'\n' -- \
    on_a_copy onto_itself
  check "listed onto itself: the player file is unchanged" unchanged onto_itself

  if ((windows)); then
    # Standard output is text there: every line ends in CR LF, and nothing
    # else differs (the cases above compare with the CRs taken out).
    crlf_lines() {
      "${TOOL[@]}" "$f/three" >"$WORK/crlf"
      [ "$(grep -c $'\r$' "$WORK/crlf")" = 3 ] && [ "$(wc -l <"$WORK/crlf")" = 3 ] &&
        cmp -s <(sed 's/\r$//' "$WORK/crlf") "$f/three-lines"
    }
    check "lines end in CR LF on Windows" crlf_lines
  else
    posix_cases
  fi
}

posix_cases() {
  local f=$FIXTURE
  expect "a listing to a full disk fails" 1 "" "$writing: No space left on device"$'\n' -- \
    bash -c '"$@" >/dev/full' _ "${TOOL[@]}" "$f/three"
  expect "a listing to a closed standard output fails" 1 "" "$writing: Bad file descriptor"$'\n' -- \
    bash -c '"$@" >&-' _ "${TOOL[@]}" "$f/three"
  expect "nothing to write needs no standard output" 0 "" "" -- \
    bash -c '"$@" >&-' _ "${TOOL[@]}" "$f/empty"
  expect "a usage line to a full disk fails" 1 "" "$writing: No space left on device"$'\n' -- \
    bash -c '"$@" >/dev/full' _ "${TOOL[@]}"

  # A pipe is listed to its end, whatever way it comes: exactly what the
  # regular file gives, short final piece included. Enough records that the
  # writer has to wait for the listing to read.
  from_pipe() { "$@" <(cat "$f/big-and-a-bit"); }
  from_stdin() { cat "$f/big-and-a-bit" | "$@" /dev/stdin; }
  # A FIFO's writer comes to a listing that opened it and waits for one.
  from_fifo() {
    mkfifo "$WORK/players.fifo"
    fifo_writer "$WORK/players.fifo" "$f/big-and-a-bit"
    "$@" "$WORK/players.fifo"
    wait "$writer"
  }
  local way
  for way in from_pipe from_stdin from_fifo; do
    expect "a pipe is listed to its end: $way" 0 "file:$f/big-listing" "" -- \
      "$way" timeout 20 "${TOOL[@]}"
  done

  # A FIFO whose writer is there first, as when the game's export is already
  # waiting: every player it sends is listed and the writer ends well. An
  # open for writing, even a passing one before the real open, would let the
  # writer start and then leave it without a reader. Under strace every stat
  # of the listing is slowed down, which widens any such window to a tenth
  # of a second; without it the window is too narrow to show, so the cases
  # need strace. The emulated builds run them without it: strace cannot
  # slow the program inside the emulator. LeakSanitizer cannot work under a
  # tracer, so the sanitized build is traced without it.
  local slow_stat=() no_strace=""
  if ((${#TOOL[@]} == 1)); then
    if command -v strace >/dev/null &&
      strace -f -o /dev/null -e inject=%%stat:delay_exit=1 true 2>/dev/null; then
      slow_stat=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        strace -f -o /dev/null -e inject=%%stat:delay_exit=100000)
    else
      no_strace="needs strace (Debian strace), able to slow a program's stat calls"
    fi
  fi
  # writer_first FILE LISTING TRIALS: fresh FIFO and writer in each trial.
  writer_first() {
    local file=$1 listing=$2 trials=$3 trial
    for ((trial = 1; trial <= trials; trial++)); do
      rm -f "$WORK/writer.fifo" && mkfifo "$WORK/writer.fifo"
      fifo_writer "$WORK/writer.fifo" "$file"
      if ! wait_for "$WORK/writer.fifo.waited" 20; then
        echo "  trial $trial: the writer never waited for a reader"
        return 1
      fi
      local status=0 writer_status=0
      timeout -k 5 20 "${slow_stat[@]}" "${TOOL[@]}" "$WORK/writer.fifo" >"$WORK/writer-out" \
        2>"$WORK/writer-err" || status=$?
      wait "$writer" || writer_status=$?
      if ((status != 0 || writer_status != 0)) || ! cmp -s "$WORK/writer-out" "$listing"; then
        echo "  trial $trial: status $status, writer status $writer_status," \
          "$(wc -c <"$WORK/writer-out") of $(wc -c <"$listing") bytes listed"
        return 1
      fi
    done
  }
  local title
  for title in "8 players" "2,400 players"; do
    title="a FIFO whose writer waits first: $title, 6 trials"
    if [ -n "$no_strace" ]; then
      skip "$title" "$no_strace"
    elif [[ $title == *8\ players* ]]; then
      check "$title" writer_first "$f/eight" "$f/eight-listing" 6
    else
      check "$title" writer_first "$f/twenty-four-hundred" "$f/twenty-four-hundred-listing" 6
    fi
  done

  # The player file is held read-only, as the system sees it from outside:
  # the access mode of the descriptor, while the listing waits on a reader
  # of its output that never reads.
  held_read_only() {
    local file out=$WORK/unread.fifo keep pid link fd="" flags=""
    file=$(realpath "$f/huge")
    mkfifo "$out"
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
  title="a listing is no write to the file's watchers (inotify)"
  if command -v inotifywait >/dev/null; then
    no_write_event() {
      cp "$f/big" "$WORK/watched"
      inotifywait -m -e open -e close -e modify --format %e "$WORK/watched" >"$WORK/events" \
        2>"$WORK/watch-err" &
      local watcher=$!
      for _ in $(seq 200); do grep -q 'Watches established' "$WORK/watch-err" && break; sleep 0.05; done
      "${TOOL[@]}" "$WORK/watched" >/dev/null
      : >>"$WORK/watched"
      for _ in $(seq 200); do grep -q CLOSE_WRITE "$WORK/events" && break; sleep 0.05; done
      kill "$watcher" && wait "$watcher"
      echo "  events: $(tr '\n' ' ' <"$WORK/events")"
      [ "$(tr '\n' ' ' <"$WORK/events")" = "OPEN CLOSE_NOWRITE,CLOSE OPEN CLOSE_WRITE,CLOSE " ]
    }
    check "$title" no_write_event
  else
    skip "$title" "needs inotifywait (Debian inotify-tools)"
  fi

  # A file on a read-only mount cannot be written, even by root: the mount
  # is made in a namespace of its own, where any other user is root too
  # (unshare -r).
  on_read_only_mount() {
    local as_root=()
    [ "$(id -u)" = 0 ] || as_root=(-r)
    mkdir -p "$WORK/ro-source" "$WORK/ro" && cp "$f/three" "$WORK/ro-source/players"
    unshare "${as_root[@]}" -m bash -c 'mount --bind -o ro "$1" "$2" || exit 99; shift 2; "$@"' _ \
      "$WORK/ro-source" "$WORK/ro" "$@"
  }
  title="a file on a read-only mount is refused"
  if on_read_only_mount true 2>/dev/null; then
    expect "$title" 1 "" "$opening: Read-only file system"$'\n' -- \
      on_read_only_mount "${TOOL[@]}" "$WORK/ro/players"
  else
    skip "$title" "needs a mount namespace of its own (unshare -m, or -rm when not root), which this machine refuses"
  fi

  terminal_cases
  locale_cases

  if [ "$NOARGV" != none ]; then
    expect "no argv[0] at all" 0 "Usage: rosterlist playerfile-name"$'\n' "" -- \
      "$NOARGV" "${TOOL[-1]}"
  else
    skip "no argv[0] at all" "an emulator cannot start a program with no argv[0]"
  fi

  user_cases
}

# Names are the players' own bytes. On a terminal, every character of a name
# that the terminal would act on is shown as '?', and what follows lines up
# as for that shown name; to a pipe, names go out as stored, even while
# standard input is a terminal.
terminal_cases() {
  local f=$FIXTURE
  expect "on a terminal, names show no control characters" 0 "file:$f/hostile-on-terminal" "" -- \
    python3 "$on_terminal" stdout "${TOOL[@]}" "$f/hostile"
  no_control_functions() {
    ! grep -qP '[\x01-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80[\xaa-\xae]|\xe2\x81[\xa6-\xa9]' "$1"
  }
  hostile_on_terminal() {
    python3 "$on_terminal" stdout "${TOOL[@]}" "$f/hostile" >"$WORK/hostile-shown" &&
      no_control_functions "$WORK/hostile-shown"
  }
  check "and nothing a terminal acts on reaches it" hostile_on_terminal
  expect "to a pipe, names go out as stored, stdin a terminal or not" 0 \
    "file:$f/hostile-as-stored" "" -- python3 "$on_terminal" stdin "${TOOL[@]}" "$f/hostile"
}

# On a terminal the rule follows the terminal's character set, as the locale
# gives it, and names are padded to the columns they take there: every line
# as wide as the others. columns.py, with Python's Unicode database, checks
# that apart from the program's own reckoning. To a pipe the same names go
# out as stored, padded by bytes, in every locale.
# locale_case TITLE LOCALE ENCODING STORED SHOWN COLUMNS: the last three name
# arrays: each name as stored, as the terminal is to show it, and the
# columns it is to take there.
locale_case() {
  local title=$1 locale=$2 encoding=$3 reason=""
  if [ -n "${GAMETOOLS_NO_LOCALES:-}" ]; then
    reason=$GAMETOOLS_NO_LOCALES
  else
    reason=$(locale_missing "$locale")
  fi
  if [ -n "$reason" ]; then
    local what
    for what in "on a terminal" "every line takes the same columns" "to a pipe, as stored"; do
      skip "$title: $what" "$reason"
    done
    return
  fi
  local listing=$WORK/$locale
  listing_files() {
    named_players "$4" >"$listing.dat" && shown_listing "$5" "$6" >"$listing.shown" &&
      stored_listing "$4" >"$listing.stored"
  }
  on_terminal_in() {
    listing_files "$@" &&
      env LC_ALL="$locale" python3 "$on_terminal" stdout "${TOOL[@]}" "$listing.dat"
  }
  columns_on_terminal() {
    on_terminal_in "$@" >"$listing.on-terminal" && same_columns "$encoding" "$listing.on-terminal"
  }
  to_a_pipe_in() { listing_files "$@" && env LC_ALL="$locale" "${TOOL[@]}" "$listing.dat"; }
  listing_files "$@"
  expect "$title: on a terminal" 0 "file:$listing.shown" "" -- on_terminal_in "$@"
  check "$title: every line takes the same columns" columns_on_terminal "$@"
  expect "$title: to a pipe, as stored" 0 "file:$listing.stored" "" -- to_a_pipe_in "$@"
}

locale_cases() {
  local utf8_stored=(Anna $'\xc5\xa0\xc3\xa1rka'
    $'\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9'
    $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e' $'\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4'
    $'Zoe\xcc\x88 Ame\xcc\x81lie' $'\xe5\xa4\xaa\xe9\x83\x8e\xf0\x9f\x90\x89' $'Evil\e[2J\xc2\x9b')
  local utf8_shown=("${utf8_stored[@]:0:7}" 'Evil?[2J?')
  local utf8_columns=(4 5 7 6 6 10 6 9)
  locale_case "UTF-8: Latin, Cyrillic, CJK, Hangul, combining marks" C.UTF-8 utf-8 \
    utf8_stored utf8_shown utf8_columns
  local latin1_stored=(Anna $'Ren\xe9' $'Lat\xc3\x9b2J' $'\x85Next' $'Evil\e[2J\x7f')
  local latin1_shown=(Anna $'Ren\xe9' $'Lat\xc3?2J' '?Next' 'Evil?[2J?')
  local latin1_columns=(4 4 7 5 9)
  locale_case "ISO-8859-1: 0x80 to 0x9F are controls" en_US.ISO-8859-1 latin-1 \
    latin1_stored latin1_shown latin1_columns
  local koi8_stored=(Anna $'\xe4\xcf\xcd' $'\x9b\x80\x9f box' $'Evil\e[2J')
  local koi8_shown=(Anna $'\xe4\xcf\xcd' $'\x9b\x80\x9f box' 'Evil?[2J')
  local koi8_columns=(4 3 7 8)
  locale_case "KOI8-R: 0x80 to 0x9F are letters and lines" ru_RU.KOI8-R koi8_r \
    koi8_stored koi8_shown koi8_columns
  local eucjp_stored=(Anna $'\x8e\xb1\x8e\xb2\x8e\xb3' $'\xc6\xfc\xcb\xdc' $'ab\x8e' $'Evil\e[2J')
  local eucjp_shown=(Anna $'\x8e\xb1\x8e\xb2\x8e\xb3' $'\xc6\xfc\xcb\xdc' 'ab?' 'Evil?[2J')
  local eucjp_columns=(4 3 4 3 8)
  locale_case "EUC-JP: half-width katakana and kanji" ja_JP.EUC-JP euc_jp \
    eucjp_stored eucjp_shown eucjp_columns
  # The C locale says nothing of the terminal: the UTF-8 rule, and bytes for
  # columns, so the columns drift after a name that is not ASCII.
  local c_stored=(Anna $'\xd0\x94\xd0\xbe\xd0\xbc' $'Evil\e[2J\xc2\x9b')
  local c_shown=(Anna $'\xd0\x94\xd0\xbe\xd0\xbc' 'Evil?[2J?')
  c_on_terminal() {
    named_players c_stored >"$WORK/C.dat" &&
      env LC_ALL=C python3 "$on_terminal" stdout "${TOOL[@]}" "$WORK/C.dat"
  }
  stored_listing c_shown >"$WORK/C.shown"
  expect "C: on a terminal, padded by bytes" 0 "file:$WORK/C.shown" "" -- c_on_terminal
}

# A user who, unlike root, is held to files' permissions.
user_cases() {
  local f=$FIXTURE missing title
  missing=$(other_user_missing)
  local titles=("a file its user may write is listed" "a read-only file is refused"
    "a FIFO its user may read but not write is listed")
  if [ -n "$missing" ]; then
    for title in "${titles[@]}"; do skip "$title" "$missing"; done
    return
  fi
  # The file belongs to the user who lists it (nobody, when the tests run
  # as root).
  with_file() {
    shared_dir
    cp "$f/three" "$SHARED/$1" && chmod "$2" "$SHARED/$1" &&
      { [ "$(id -u)" != 0 ] || chown 65534:65534 "$SHARED/$1"; } && as_unprivileged "$SHARED/$1"
  }
  expect "${titles[0]}" 0 "file:$f/three-lines" "" -- with_file writable 644
  expect "${titles[1]}" 1 "" "$opening: Permission denied"$'\n' -- with_file read-only 444
  # A pipe is only read: one its user may read but not write is listed. Its
  # writer must be another user, who may write it: root.
  if [ "$(id -u)" != 0 ]; then
    skip "${titles[2]}" "needs root, to write a FIFO that the user who lists it may only read"
    return
  fi
  from_readable_fifo() {
    shared_dir
    rm -f "$SHARED/players.fifo" && mkfifo -m 644 "$SHARED/players.fifo"
    fifo_writer "$SHARED/players.fifo" "$f/three"
    local status=0 nobody
    unprivileged_tool nobody
    timeout -k 5 20 "${nobody[@]}" "$SHARED/players.fifo" || status=$?
    wait "$writer" && return "$status"
  }
  expect "${titles[2]}" 0 "file:$f/three-lines" "" -- from_readable_fifo
}

run_script
