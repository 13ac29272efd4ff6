# Other processes that a test waits on: the writer of a FIFO, and the
# stand-in for the game holding a file open. Each wait is on a fact that the
# other process or the kernel states, and bounded.

# fifo_writer FIFO FILE: writes FILE into FIFO once a reader has it open,
# as the kernel tells (tests/fifo_writer.py); in the background, its pid in
# $writer. wait_for FILE [SECONDS] then tells whether it had waited for the
# reader: FIFO.waited appears after its first try, which found none.
fifo_writer() {
  rm -f "$1.waited"
  python3 "$TESTS/fifo_writer.py" "$1" "$2" "$1.waited" &
  writer=$!
}

# wait_for FILE [SECONDS]: waits until FILE exists, for at most SECONDS (60);
# false if it never does.
wait_for() {
  local tries=$((${2:-60} * 10))
  while [ ! -e "$1" ]; do
    ((tries-- > 0)) || return 1
    sleep 0.1
  done
}

# hold COMMAND... MODE FILE: starts the stand-in for the game (holdopen, with
# the emulator in front) holding FILE open for MODE, read or write, and waits
# until it says it does; release lets go of it again.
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
