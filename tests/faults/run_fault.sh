#!/usr/bin/env bash
# One row of the fault table: runs a tool with one injected fault and checks
# its exit status, standard output and standard error.
#
# usage: run_fault.sh FAILNTH_LIB FAULT STATUS STDOUT STDERR -- TOOL ARGS...
#   FAULT   fiu:POINT[,failinfo=ERRNO]   a libfiu point, enabled from the start
#           env:NAME=VALUE...             settings of the failnth library
#   STDOUT  empty | full | prefix         what is expected against a fault-free
#           | merged                      run: nothing, all of it, or a proper
#                                         part of it ending at a line end;
#                                         merged: such a part, with standard
#                                         error sent to the same file, and
#                                         STDERR after all of it
#   STDERR  the exact text expected, without its line end; "" for none
#   ARGS    @MAIL@ and @PLAYERS@ stand for files bigger than one read of the
#           tools: mail with a message for Early in the first record and one
#           for Late in the last; 512 players. @MANY_PLAYERS@: 8,192 players,
#           a listing many times the size of any buffer. @MANY_NAMES@: mail
#           for Early first, then 10,000 messages each to a name of its own,
#           which fill many blocks of the index's nodes and references.
#           @EMPTY@: an empty file.
# The files are made once, into FAULT_FIXTURE when the build gives one (a
# fixture of the fault table), else into the script's own folder; with
# --setup DIR they are made into DIR and nothing runs.
make_files() {
  local dir=$1 name n
  : >"$dir/empty"
  mail_record 0 Filler >"$dir/filler"
  double "$dir/filler" 12
  { mail_record -1 Early && cat "$dir/filler" && mail_record -1 Late; } >"$dir/mail"
  player_record 1 4 27 15320 250000 1001 Aldric >"$dir/players"
  double "$dir/players" 12
  cp "$dir/players" "$dir/many-players" && double "$dir/many-players" 1
  head -c $((512 * 1180)) "$dir/players" >"$dir/players.512" && mv "$dir/players.512" "$dir/players"
  {
    mail_record -1 Early
    for ((n = 0; n < 10000; n++)); do printf 'N%05d\0' "$n"; done | python3 "$TESTS/records.py" mails -1
  } >"$dir/many-names"
}
if [ "$1" = --setup ]; then
  TOOL=(none)
  . "$(dirname "$0")/../lib.sh"
  mkdir -p "$2" && make_files "$2"
  exit
fi

failnth=$1 fault=$2 status=$3 stdout_kind=$4 stderr_text=$5
shift 6
TOOL=("$1")
. "$(dirname "$0")/../lib.sh"
files=${FAULT_FIXTURE:-}
if [ -z "$files" ]; then
  files=$WORK/files
  mkdir "$files" && make_files "$files"
fi

command=()
for arg; do
  arg=${arg//@MAIL@/$files/mail}
  arg=${arg//@MANY_PLAYERS@/$files/many-players}
  arg=${arg//@MANY_NAMES@/$files/many-names}
  arg=${arg//@EMPTY@/$files/empty}
  command+=("${arg//@PLAYERS@/$files/players}")
done

case $fault in
  fiu:*)
    require fiu-run fiu-utils
    # No remote control (-f ""): its named pipes would be left in /tmp.
    injected=(fiu-run -x -f "" -c "enable name=${fault#fiu:}" "${command[@]}")
    ;;
  env:*)
    read -ra settings <<<"${fault#env:}"
    injected=(env LD_PRELOAD="$failnth" "${settings[@]}" "${command[@]}")
    ;;
  *) echo "unknown fault: $fault" && exit 2 ;;
esac

"${command[@]}" >"$WORK/reference" 2>/dev/null || true
case $stdout_kind in
  empty) : >"$WORK/expected-out" ;;
  full) cp "$WORK/reference" "$WORK/expected-out" ;;
  prefix | merged) ;;
  *) echo "unknown stdout kind: $stdout_kind" && exit 2 ;;
esac
expected_err=""
[ -z "$stderr_text" ] || expected_err="$stderr_text"$'\n'

got_status=0
if [ "$stdout_kind" = merged ]; then
  "${injected[@]}" >"$WORK/merged" 2>&1 || got_status=$?
  # What came before the report is the listing; the report must end the file.
  size=$(($(stat -c %s "$WORK/merged") - ${#expected_err}))
  head -c "$((size > 0 ? size : 0))" "$WORK/merged" >"$WORK/out"
  tail -c "+$((size + 1))" "$WORK/merged" >"$WORK/err"
  stdout_kind=prefix
else
  "${injected[@]}" >"$WORK/out" 2>"$WORK/err" || got_status=$?
fi
if [ "$stdout_kind" = prefix ]; then
  # Whole lines from the start of the full listing, but not all of them.
  size=$(stat -c %s "$WORK/out")
  if ((size > 0)) && ((size < $(stat -c %s "$WORK/reference"))) &&
    cmp -s "$WORK/out" <(head -c "$size" "$WORK/reference") && [ "$(tail -c 1 "$WORK/out")" = "" ]; then
    cp "$WORK/out" "$WORK/expected-out"
  else
    echo "stdout is not a proper, line-ended part of the full listing ($size bytes)"
    : >"$WORK/expected-out"
  fi
fi
compare "$fault" "$status" "$got_status" "file:$WORK/expected-out" "$WORK/out" \
  "$expected_err" "$WORK/err"
finish
