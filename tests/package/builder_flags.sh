#!/usr/bin/env bash
# A builder's own flags come after the project's, so that theirs win: with a
# compiler flag and a linker flag that undo the project's hardening, each
# comes after the project's own in the commands that build a program. Only
# configured, in a folder of the test's own: nothing is compiled.
# usage: builder_flags.sh SOURCE_DIR
src=$1
TOOL=(none)
. "$(dirname "$0")/../lib.sh"
. "$TESTS/lib/packages.sh"
require ninja ninja-build

clean_environment cmake -S "$src" -B "$WORK/build" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS=-fno-stack-protector -DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,lazy \
  >"$WORK/configure.log" 2>&1 || { tail -20 "$WORK/configure.log"; exit 1; }
(cd "$WORK/build" && ninja -t commands postcheck/postcheck) >"$WORK/commands"
# comes_after THEIRS OURS: a command holds both, theirs after ours.
comes_after() {
  local line
  line=$(grep -m1 -F -- "$1" "$WORK/commands" | grep -F -- "$2") || return 1
  echo "  ${line:0:160}..."
  line=${line#*"$2"}
  [[ $line == *"$1"* ]]
}
check "-fno-stack-protector comes after -fstack-protector-strong" \
  comes_after -fno-stack-protector -fstack-protector-strong
check "-Wl,-z,lazy comes after -Wl,-z,relro,-z,now" comes_after -Wl,-z,lazy -Wl,-z,relro,-z,now
finish
