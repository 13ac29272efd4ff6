#!/usr/bin/env bash
# End-to-end cases for the built postcheck.
# usage: e2e.sh NOARGV|none TOOL...   (TOOL may start with an emulator)
NOARGV=$1
shift
TOOL=("$@")
. "$(dirname "$0")/../lib.sh"

usage="Usage: ${TOOL[-1]} <filename> <plrname>"$'\n'
opening="Error opening mail file for read"

setup() {
  {
    mail_record -1 Ann
    mail_record 0 Bob
    mail_record 1 Cid
    mail_record -2 Dee
    mail_record -1 "Bartholomew Fairwind"
    mail_record -1 Quintessentiall
    mail_record -1 ""
    mail_record -1 Ann
    mail_record -1 Tess | head -c 60 # a short final piece: no record
  } >"$FIXTURE/mail"
  # 2048 records, more than one read of the tool.
  cp "$FIXTURE/mail" "$FIXTURE/big"
  double "$FIXTURE/big" 8
  # A name of 10 Cyrillic letters, 20 bytes in UTF-8.
  mail_record -1 "$long_name" >"$FIXTURE/long-name"
  # 1,000 names, a message each, then one to the first again: an index past
  # its first choices of where to look.
  for ((n = 0; n < 1000; n++)); do printf 'N%04d\0' "$n"; done | python3 "$TESTS/records.py" mails -1 \
    >"$FIXTURE/names"
  mail_record -1 N0000 >>"$FIXTURE/names"
}
long_name=$'\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81\xd0\xb0\xd0\xbd\xd0\xb4\xd1\x80\xd0\xb0'

cases() {
  local mail=$FIXTURE/mail
  usage_case() { expect "usage for $# arguments" 1 "" "$usage" -- "${TOOL[@]}" "$@"; }
  usage_case
  usage_case "$mail"
  usage_case "$mail" Ann extra

  expect "waiting mail: yes, silently" 0 "" "" -- "${TOOL[@]}" "$mail" Ann
  expect "only passed-over records: no" 1 "" "" -- "${TOOL[@]}" "$mail" Bob
  expect "marks 1 and -2 are not waiting" 1 "" "" -- "${TOOL[@]}" "$mail" Dee
  expect "a short final piece is no record" 1 "" "" -- "${TOOL[@]}" "$mail" Tess
  expect "unknown name" 1 "" "" -- "${TOOL[@]}" "$mail" Zed
  expect "empty name" 1 "" "" -- "${TOOL[@]}" "$mail" ""
  expect "matching is case-sensitive" 1 "" "" -- "${TOOL[@]}" "$mail" ann
  expect "a 15-character name is found" 0 "" "" -- "${TOOL[@]}" "$mail" Quintessentiall
  expect "a 16-character name never matches on its first 15" 1 "" "" -- \
    "${TOOL[@]}" "$mail" Quintessentially
  expect "a 20-character name is never found" 1 "" "" -- "${TOOL[@]}" "$mail" "Bartholomew Fairwind"
  expect "its first 15 characters are" 0 "" "" -- "${TOOL[@]}" "$mail" "Bartholomew Fai"
  expect "a very long name overruns nothing" 1 "" "" -- "${TOOL[@]}" "$mail" "$(printf 'A%.0s' {1..5000})"
  expect "empty file" 1 "" "" -- "${TOOL[@]}" /dev/null Ann

  # A path longer than 99 characters is used whole: the file its first 99
  # characters would name holds other mail, so a cut path answers wrongly.
  # In the script's own folder, whose path is short enough.
  long_path() {
    local dir
    dir=$WORK/$(printf 'd%.0s' {1..120})
    mkdir -p "$dir" && cp "$FIXTURE/mail" "$dir/mail" && mail_record -1 Zed >"${dir:0:99}" &&
      "${TOOL[@]}" "$dir/mail" "$1"
  }
  expect "a path of over 120 characters is used whole" 0 "" "" -- long_path Ann
  expect "and not cut to 99" 1 "" "" -- long_path Zed

  expect "missing file" 1 "" "$opening: No such file or directory"$'\n' -- \
    "${TOOL[@]}" "$WORK/no-such-file" Ann
  if ((windows)); then
    expect "a directory" 1 "" "$opening: Permission denied"$'\n' -- "${TOOL[@]}" "$FIXTURE" Ann
  else
    expect "a directory" 1 "" "$opening: Is a directory"$'\n' -- "${TOOL[@]}" "$FIXTURE" Ann
  fi

  # The mail file is never written, whatever the standard streams are: each
  # case asks a copy, and the copy is then as it was.
  closed_streams() { bash -c '"$@" >&- 2>&-' _ "${TOOL[@]}" "$1" Ann; }
  into_itself() { "${TOOL[@]}" "$1" Ann >>"$1"; }
  # unchanged WAY: asks a copy of the big file WAY, and tells whether the
  # copy is as it was.
  unchanged() {
    cp "$FIXTURE/big" "$WORK/copy"
    "$1" "$WORK/copy" || true
    cmp -s "$WORK/copy" "$FIXTURE/big"
  }
  expect "standard output and error closed: still an answer" 0 "" "" -- closed_streams "$FIXTURE/big"
  check "standard output and error closed: the mail file is unchanged" unchanged closed_streams
  copy_and() { cp "$FIXTURE/big" "$WORK/copy" && "$1" "$WORK/copy"; }
  expect "standard output is the mail file: still an answer" 0 "" "" -- copy_and into_itself
  check "standard output is the mail file: the mail file is unchanged" unchanged into_itself

  if ((windows == 0)); then
    # With the wrong number of arguments the file is never opened: opening a
    # FIFO for reading would wait for a writer that never comes.
    usage_of_fifo() { mkfifo "$WORK/fifo" && timeout 10 "${TOOL[@]}" "$WORK/fifo"; }
    expect "usage without opening the file" 1 "" "$usage" -- usage_of_fifo

    if [ "$NOARGV" != none ]; then
      expect "no argv[0] at all" 1 "" "Usage: postcheck <filename> <plrname>"$'\n' -- \
        "$NOARGV" "${TOOL[-1]}"
    else
      skip "no argv[0] at all" "an emulator cannot start a program with no argv[0]"
    fi

    local title="a file the user may not read" missing
    missing=$(other_user_missing)
    if [ -z "$missing" ]; then
      unreadable() {
        shared_dir
        cp "$FIXTURE/mail" "$SHARED/unreadable" && chmod 000 "$SHARED/unreadable"
        as_unprivileged "$SHARED/unreadable" Ann
      }
      expect "$title" 1 "" "$opening: Permission denied"$'\n' -- unreadable
    else
      skip "$title" "$missing"
    fi

    # Offsets past 2^31: a sparse file whose only waiting record starts
    # beyond byte 2 GiB. 21474837 * 100 = 2147483700.
    far_away() {
      truncate -s 2147483700 "$WORK/sparse" && mail_record -1 Faraway >>"$WORK/sparse" &&
        "${TOOL[@]}" "$WORK/sparse" Faraway
    }
    expect "a record past 2 GiB is found" 0 "" "" -- far_away

    # The login script of the README and postcheck(1): a name longer than 15
    # bytes (10 Cyrillic letters, 20 bytes in UTF-8) is asked for by its
    # first 15 bytes, which end in half a letter, and its mail is found; the
    # whole name, which the game never kept, finds none.
    login_script() {
      local name=$long_name key
      key=$(LC_ALL=C printf '%.15s' "$name")
      if "${TOOL[@]}" "$FIXTURE/long-name" "$key"; then echo "You have mail."; fi
    }
    expect "the login script finds mail for a name of 20 UTF-8 bytes by its first 15" 0 \
      "You have mail."$'\n' "" -- login_script
    expect "the whole 20 bytes find none" 1 "" "" -- "${TOOL[@]}" "$FIXTURE/long-name" "$long_name"
  fi

  # A login's limit on the stack may be small, and a crash there would read
  # as "no mail". An emulator has a stack of its own: natively only.
  if ((windows == 0 && ${#TOOL[@]} == 1)); then
    small_stack() { bash -c 'ulimit -s 64 && exec "$@"' _ "${TOOL[@]}" "$@"; }
    expect "on a stack of 64 KiB, an empty file: no mail" 1 "" "" -- small_stack /dev/null Ann
    expect "on a stack of 64 KiB, 1,000 names: mail" 0 "" "" -- small_stack "$FIXTURE/names" N0999
    expect "on a stack of 64 KiB, 1,000 names: none for another" 1 "" "" -- \
      small_stack "$FIXTURE/names" N1000
  else
    skip "on a stack of 64 KiB, an empty file: no mail" "an emulator's stack is its own"
    skip "on a stack of 64 KiB, 1,000 names: mail" "an emulator's stack is its own"
    skip "on a stack of 64 KiB, 1,000 names: none for another" "an emulator's stack is its own"
  fi
}

run_script
