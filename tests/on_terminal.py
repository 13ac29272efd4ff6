#!/usr/bin/env python3
"""on_terminal.py stdout|stdin COMMAND...

Runs COMMAND with its standard output, or its standard input, on a new
pseudo-terminal. The terminal's output processing is off, so that the bytes
arrive as the program wrote them (no LF to CR LF). Whatever the program writes
to the terminal is copied to this script's standard output; the exit status
is the program's. Other scripts import run_on_terminal."""
import os
import pty
import subprocess
import sys
import termios


def run_on_terminal(command, stream="stdout", env=None):
    """Runs `command` with `stream` on a new pseudo-terminal; returns its
    exit status and the bytes it wrote to the terminal."""
    master, terminal = pty.openpty()
    attributes = termios.tcgetattr(terminal)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(terminal, termios.TCSANOW, attributes)
    if stream == "stdout":
        child = subprocess.Popen(command, stdout=terminal, env=env)
    else:
        child = subprocess.Popen(command, stdin=terminal, env=env)
    os.close(terminal)
    received = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last holder of the terminal has closed it
            break
        if not chunk:
            break
        received += chunk
    os.close(master)
    return child.wait(), bytes(received)


def main():
    status, received = run_on_terminal(sys.argv[2:], sys.argv[1])
    sys.stdout.buffer.write(received)
    sys.exit(status)


if __name__ == "__main__":
    main()
