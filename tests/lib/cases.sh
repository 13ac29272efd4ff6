# Cases: one check each, with a title; which of them run; and their count.
#
# A case's name is its title in lower case, each run of characters other
# than letters and digits made one '_'. A script gives its files to make in
# a function `setup`, into $FIXTURE, and its cases in a function `cases`;
# run_script then runs them as the environment says:
# - E2E_LIST=1: no case runs; each name is printed, as "case: NAME", so that
#   the build can register every case as a test of its own;
# - E2E_SETUP=DIR: `setup` alone, into DIR, as a test fixture of the build;
# - E2E_FIXTURE=DIR, the files of such a setup, and E2E_ONLY=NAME: that case
#   alone;
# - neither: `setup` into a folder of the script's own, then every case.
# Nothing runs a tool but a case. The last line counts the cases, as
# "N passed, N failed, N skipped"; the status is 1 when any failed, 77 (the
# build's "skipped") when all that were selected were skipped, else 0.

passed=0 failures=0 skipped=0 selected_cases=0

# On Windows the tool's argv[0] is spelt by the emulator, and its text output
# has CRLF line ends; compare() turns both into the Unix form unless
# `as_is=1` comes before the call.
windows=0
case "${TOOL[-1]}" in *.exe) windows=1 ;; esac
program=$(basename "${TOOL[-1]}" .exe)

case_slug() {
  local name=${1,,}
  name=${name//[^a-z0-9]/_}
  while [[ $name == *__* ]]; do name=${name//__/_}; done
  name=${name#_}
  printf '%s' "${name%_}"
}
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

passes() { passed=$((passed + 1)) && printf 'ok   %s\n' "$1"; }
fails() { failures=$((failures + 1)) && printf 'FAIL %s\n%s' "$1" "${2:-}"; }

# check TITLE COMMAND...: a case that passes when COMMAND succeeds.
check() {
  selected "$1" || return 0
  if "${@:2}"; then passes "$1"; else fails "$1"; fi
}

# skip TITLE REASON: a case that cannot run here, and why: what it needs.
skip() {
  selected "$1" || return 0
  skipped=$((skipped + 1))
  printf 'skip %s: %s\n' "$1" "$2"
}

# expect TITLE STATUS STDOUT STDERR -- COMMAND...
# STDOUT and STDERR are the exact texts expected; a text that starts with
# "file:" names a file holding it.
expect() {
  local title=$1 status=$2 out=$3 err=$4
  shift 5
  selected "$title" || return 0
  local got_status=0
  "$@" >"$WORK/out" 2>"$WORK/err" || got_status=$?
  compare "$title" "$status" "$got_status" "$out" "$WORK/out" "$err" "$WORK/err"
}

# compare TITLE STATUS GOT_STATUS STDOUT STDOUT_FILE STDERR STDERR_FILE
compare() {
  local title=$1 status=$2 got_status=$3 problems=""
  if ((windows)) && [ "${as_is:-0}" = 0 ]; then
    sed -i "s/\r\$//; s|^Usage: .*$program\(\.exe\)\? |Usage: ${TOOL[-1]} |" "$5" "$7"
  fi
  [ "$got_status" = "$status" ] || problems+="  status: expected $status, got $got_status"$'\n'
  same "$4" "$5" || problems+="  stdout differs:"$'\n'"$(show "$4" "$5")"$'\n'
  same "$6" "$7" || problems+="  stderr differs:"$'\n'"$(show "$6" "$7")"$'\n'
  if [ -n "$problems" ]; then fails "$title" "$problems"; else passes "$title"; fi
}

expected_text() { case "$1" in file:*) cat "${1#file:}" ;; *) printf '%s' "$1" ;; esac; }
same() { cmp -s <(expected_text "$1") "$2"; }
show() { diff <(expected_text "$1") "$2" | head -20 | sed 's/^/    /'; }

# locale_missing NAME: why the locale NAME cannot be had here, or nothing
# when the C library loads it (from LOCPATH, where that is set: `locale -a`
# would not tell).
locale_missing() {
  if [ -n "$(LC_ALL=$1 locale charmap 2>&1 >/dev/null)" ]; then
    echo "needs the locale $1 (scripts/make_locales.sh makes it in build/locales)"
  fi
}

# require COMMAND PACKAGE: the whole script needs COMMAND, from the Debian
# PACKAGE; without it the script is skipped, and says so.
require() {
  command -v "$1" >/dev/null && return 0
  echo "skip: needs $1 (Debian $2), which is not on the PATH"
  exit 77
}

finish() {
  if [ -n "${E2E_LIST:-}" ]; then
    exit 0
  fi
  if [ -n "${E2E_ONLY:-}" ] && ((selected_cases == 0)); then
    echo "FAIL no case is named $E2E_ONLY"
    exit 1
  fi
  printf '%d passed, %d failed, %d skipped\n' "$passed" "$failures" "$skipped"
  ((failures == 0)) || exit 1
  ((passed == 0 && skipped > 0)) && exit 77
  exit 0
}

# make_fixture DIR: runs `setup` into DIR, stopping at its first failed
# command, and ends the script if it failed: no case runs on half-made
# files. (errexit holds in the subshell only because it is no part of a
# && or || list.)
make_fixture() {
  FIXTURE=$1
  rm -rf "$FIXTURE" && mkdir -p "$FIXTURE" || exit 1
  local status
  (
    set -e
    setup
  )
  status=$?
  if ((status != 0)); then
    echo "FAIL the setup of the cases' files (status $status)"
    exit 1
  fi
}

run_script() {
  if [ -n "${E2E_LIST:-}" ]; then
    FIXTURE=$WORK
    cases
  elif [ -n "${E2E_SETUP:-}" ]; then
    make_fixture "$E2E_SETUP"
    exit 0
  else
    if [ -n "${E2E_FIXTURE:-}" ]; then
      FIXTURE=$E2E_FIXTURE
    else
      make_fixture "$WORK/fixture"
    fi
    cases
  fi
  finish
}
