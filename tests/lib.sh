# Helpers for the end-to-end tests: build record files byte by byte, run a
# tool, and compare its exit status, standard output and standard error with
# what is expected. Sourced by the per-tool scripts.
#
# TOOL is the command that runs the program under test, as an array, so that
# an emulator can stand in front of it (wine for the Windows build).
set -u
export LC_ALL=C

failures=0
cases=0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# On Windows the tool's argv[0] is spelt by the emulator, and its text output
# has CRLF line ends; compare() turns both into the Unix form.
windows=0
case "${TOOL[-1]}" in *.exe) windows=1 ;; esac
program=$(basename "${TOOL[-1]}" .exe)

bytes() { local b; for b; do printf "\\$(printf %03o "$b")"; done; }
le32() { local v=$(($1 & 0xffffffff)); bytes $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)); }
zeros() { if (($1 > 0)); then head -c "$1" /dev/zero; fi; }
# TEXT in a field of WIDTH bytes: cut to WIDTH, or padded with zero bytes.
field() { printf '%s' "$1" | head -c "$2"; zeros $(($2 - ${#1})); }

# mail_record MARK RECIPIENT
mail_record() { le32 "$1"; printf 'subject:%12s' "hi"; field "$2" 76; }
# player_record SEX CLASS LEVEL GOLD BANK ID NAME
player_record() {
  bytes "$1" "$2" "$3"; zeros 361; le32 "$4"; le32 "$5"; zeros 648; le32 "$6"; zeros 123
  field "$7" 33
}

# For names on terminals, with names given as the names of bash arrays:
# named_players NAMES: a player file, record i (from 0) named NAMES[i], with
# identifier 100 + i and gold i. stored_listing NAMES [LINE_END]: its listing
# as stored, padded by bytes. shown_listing SHOWN COLUMNS: its listing as a
# terminal is to show it, each name as SHOWN[i], padded to 16 of the
# COLUMNS[i] it takes. same_columns ENCODING FILE: whether every line of FILE
# takes the same 67 columns, as Python's Unicode database counts them.
named_players() {
  # Python writes the records at once: player_record takes a few processes a
  # record, a minute for the thousands of players that a test of the
  # Windows console's pieces needs.
  local -n names=$1
  printf '%s\0' "${names[@]}" | python3 -c '
import struct, sys
for i, name in enumerate(sys.stdin.buffer.read().split(b"\0")[:-1]):
    record = bytearray(1180)
    record[0:3] = bytes([1, 4, 27])
    struct.pack_into("<ii", record, 364, i, -1)
    struct.pack_into("<i", record, 1020, 100 + i)
    record[1147:1180] = name[:33].ljust(33, b"\0")
    sys.stdout.buffer.write(record)'
}
stored_listing() {
  local i
  local -n names=$1
  for i in "${!names[@]}"; do
    printf '%5d. ID: %5d (M) [27 Wa] %-16s %9dg %9db%s' $((i + 1)) $((100 + i)) "${names[i]}" \
      "$i" -1 "${2:-$'\n'}"
  done
}
shown_listing() {
  local i pad
  local -n names=$1 columns=$2
  for i in "${!names[@]}"; do
    pad=$((columns[i] < 16 ? 16 - columns[i] : 0))
    printf '%5d. ID: %5d (M) [27 Wa] %s%*s %9dg %9db\n' $((i + 1)) $((100 + i)) "${names[i]}" \
      "$pad" "" "$i" -1
  done
}
same_columns() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/columns.py" "$1" <"$2" | sort -u >"$WORK/widths"
  echo "  columns of the lines: $(tr '\n' ' ' <"$WORK/widths")"
  [ "$(cat "$WORK/widths")" = 67 ]
}

# double FILE TIMES: FILE is doubled in place TIMES times, so that a test
# file passes stdio's and the tools' buffers many times over, quickly.
double() {
  local i
  for ((i = 0; i < $2; i++)); do cat "$1" "$1" >"$1.twice" && mv "$1.twice" "$1"; done
}

# One case at a time. A case's name is its title in lower case, each run of
# characters other than letters and digits made one '_'. E2E_ONLY=NAME runs
# that case alone (what the script sets up beforehand still runs);
# E2E_LIST=1 runs no case and prints each name, as "case: NAME", so that
# the build can register every case as a test of its own.
case_slug() {
  local name=${1,,}
  name=${name//[^a-z0-9]/_}
  while [[ $name == *__* ]]; do name=${name//__/_}; done
  name=${name#_}
  printf '%s' "${name%_}"
}
selected_cases=0
selected() {
  local name
  name=$(case_slug "$1")
  if [ -n "${E2E_LIST:-}" ]; then
    echo "case: $name"
    return 1
  fi
  if [ -n "${E2E_ONLY:-}" ] && [ "$name" != "$E2E_ONLY" ]; then
    return 1
  fi
  selected_cases=$((selected_cases + 1))
}

# source_copy SOURCE DIR: a fresh copy of the source tree at DIR, without
# its build folders and history, to build in as a user would.
source_copy() {
  mkdir -p "$2" && tar --exclude=./build --exclude=./.git -C "$1" -cf - . | tar -C "$2" -xf -
}

# workflow_in_copy SOURCE DIR WORKFLOW: the CMake workflow preset in a fresh
# copy of the source at DIR, its output in DIR.log; the script ends, saying
# so, when it fails.
workflow_in_copy() {
  source_copy "$1" "$2"
  (cd "$2" && cmake --workflow --preset "$3") >"$2.log" 2>&1 ||
    { tail -30 "$2.log"; echo "FAIL the workflow $3"; exit 1; }
}

# check TITLE COMMAND...: a case that passes when COMMAND succeeds.
check() {
  selected "$1" || return 0
  cases=$((cases + 1))
  if "${@:2}"; then
    printf 'ok   %s\n' "$1"
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n' "$1"
  fi
}

# hold COMMAND... MODE FILE: starts the stand-in for the game (holdopen, with
# the emulator in front) holding FILE open for MODE, read or write, and waits
# until it does; release lets go of it again.
hold() {
  local mode=${*: -2:1} file=${*: -1}
  rm -f "$WORK/ready" "$WORK/stop"
  "${@:1:$#-2}" "$mode" "$file" "$WORK/ready" "$WORK/stop" &
  holder=$!
  for _ in $(seq 600); do
    [ -e "$WORK/ready" ] && return 0
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL the stand-in for the game never held $file"
  exit 1
}
release() { touch "$WORK/stop" && wait "$holder"; }

# expect TITLE STATUS STDOUT STDERR -- COMMAND...
# STDOUT and STDERR are the exact texts expected; a text that starts with
# "file:" names a file holding it.
expect() {
  local title=$1 status=$2 out=$3 err=$4
  shift 5
  selected "$title" || return 0
  cases=$((cases + 1))
  local got_status=0
  "$@" >"$WORK/out" 2>"$WORK/err" || got_status=$?
  compare "$title" "$status" "$got_status" "$out" "$WORK/out" "$err" "$WORK/err"
}

# compare TITLE STATUS GOT_STATUS STDOUT STDOUT_FILE STDERR STDERR_FILE
compare() {
  local title=$1 status=$2 got_status=$3 problems=""
  if ((windows)); then
    sed -i "s/\r\$//; s|^Usage: .*$program\(\.exe\)\? |Usage: ${TOOL[-1]} |" "$5" "$7"
  fi
  [ "$got_status" = "$status" ] || problems+="  status: expected $status, got $got_status"$'\n'
  same "$4" "$5" || problems+="  stdout differs:"$'\n'"$(show "$4" "$5")"$'\n'
  same "$6" "$7" || problems+="  stderr differs:"$'\n'"$(show "$6" "$7")"$'\n'
  if [ -n "$problems" ]; then
    failures=$((failures + 1))
    printf 'FAIL %s\n%s' "$title" "$problems"
  else
    printf 'ok   %s\n' "$title"
  fi
}

expected_text() { case "$1" in file:*) cat "${1#file:}" ;; *) printf '%s' "$1" ;; esac; }
same() { cmp -s <(expected_text "$1") "$2"; }
show() { diff <(expected_text "$1") "$2" | head -20 | sed 's/^/    /'; }

# nobody_tool ARRAY: sets ARRAY to the command that runs the tool as an
# unprivileged user, from a copy that user can reach: root ignores file
# permissions, and the build tree may sit below a private directory.
nobody_tool() {
  local -n command=$1
  local copy
  copy="$SHARED/$(basename "${TOOL[-1]}")"
  [ -e "$copy" ] || cp "${TOOL[-1]}" "$copy"
  command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${TOOL[@]:0:${#TOOL[@]}-1}" "$copy")
}
as_nobody() {
  local nobody
  nobody_tool nobody
  "${nobody[@]}" "$@"
}
make_shared_dir() {
  SHARED=$(mktemp -d /tmp/e2e-shared.XXXXXX)
  chmod 755 "$SHARED"
  trap 'rm -rf "$WORK" "$SHARED"' EXIT
}
can_drop_privileges() { ((windows == 0)) && [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; }

# wait_for FILE [SECONDS]: waits until FILE exists, for at most SECONDS (60);
# false if it never does.
wait_for() {
  local tries=$((${2:-60} * 10))
  while [ ! -e "$1" ]; do
    ((tries-- > 0)) || return 1
    sleep 0.1
  done
}

# waits_for_partner PID: whether PID, or a process below it, is blocked
# opening a FIFO until the other side opens it too (Linux's wchan).
waits_for_partner() {
  local child
  [ "$(cat "/proc/$1/wchan" 2>/dev/null)" = wait_for_partner ] && return 0
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    waits_for_partner "$child" && return 0
  done
  return 1
}

# until_partner_awaited PID [SECONDS]: waits until waits_for_partner PID, for
# at most SECONDS (20); false if it never does: which side of a FIFO opens
# first is then known, not hoped for.
until_partner_awaited() {
  local tries=$((${2:-20} * 100))
  until waits_for_partner "$1"; do
    ((tries-- > 0)) || return 1
    sleep 0.01
  done
}

finish() {
  if [ -n "${E2E_LIST:-}" ]; then
    return 0
  fi
  if [ -n "${E2E_ONLY:-}" ] && ((selected_cases == 0)); then
    echo "FAIL no case is named $E2E_ONLY"
    return 1
  fi
  printf '%d of %d cases failed\n' "$failures" "$cases"
  ((failures == 0))
}
