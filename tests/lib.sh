# Helpers for the test scripts, by concern, in lib/: cases.sh (cases, which
# of them run, and their count), records.sh (the game's records and
# listings), users.sh (another user than root), processes.sh (other
# processes a test waits on: a FIFO's writer, the stand-in for the game).
# The packaging checks source lib/packages.sh too. Sourced by the scripts.
#
# TOOL is the command that runs the program under test, as an array, so that
# an emulator can stand in front of it (wine for the Windows build).
set -u
export LC_ALL=C
# Python keeps no bytecode beside the tests' scripts.
export PYTHONDONTWRITEBYTECODE=1
TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)

# on_exit FUNCTION: calls FUNCTION when the script ends, after those given
# before it. The one trap of the scripts: no helper sets another.
exit_functions=()
on_exit() { exit_functions+=("$1"); }
run_exit_functions() {
  local function
  for function in "${exit_functions[@]}"; do "$function"; done
}
trap run_exit_functions EXIT
remove_work() { rm -rf "$WORK"; }
on_exit remove_work

. "$TESTS/lib/cases.sh"
. "$TESTS/lib/records.sh"
. "$TESTS/lib/users.sh"
. "$TESTS/lib/processes.sh"
