#!/usr/bin/env python3
"""instructions.py PROGRAM EMPTY FILE WAITING [ARGS...]
instructions.py --whole [--terminal] [--env=VARS] PROGRAM [ARGS...]

The first form prints the instructions that PROGRAM runs per waiting message
of FILE, as valgrind's callgrind counts them: the count for `PROGRAM FILE
ARGS...`, less the count for the same on EMPTY, an empty file, over WAITING,
the number of waiting messages. Unlike a time, the count is the same on
every run, so a difference of a few percent between two builds can be read.
Counts of EMPTY are kept per program for the next call (in the folder of
EMPTY).

The second form prints the instructions of the whole process, start-up
included: in the environment VARS alone (NAME=VALUE separated by blanks;
empty by default, as under `env -i`), its output into /dev/null, or onto a
new pseudo-terminal with --terminal."""
import hashlib
import os
import pty
import re
import subprocess
import sys


def count(command, env=None, terminal=False):
    valgrind = ["/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
    if terminal:
        master, slave = pty.openpty()
        done = subprocess.Popen(valgrind + command, stdout=slave, stderr=subprocess.PIPE, env=env,
                                text=True)
        os.close(slave)
        while True:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:  # EIO: the terminal's last holder closed it
                break
        os.close(master)
        stderr = done.communicate()[1]
    else:
        stderr = subprocess.run(valgrind + command, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, env=env).stderr
    found = re.search(r"Collected : (\d+)", stderr)
    if not found:
        sys.exit("instructions.py: callgrind counted nothing for %s:\n%s" % (command, stderr))
    return int(found.group(1))


def empty_count(program, empty, args):
    with open(program, "rb") as built:
        digest = hashlib.sha256(built.read()).hexdigest()[:16]
    cache = os.path.join(os.path.dirname(os.path.abspath(empty)), ".instructions-%s" % digest)
    try:
        with open(cache) as kept:
            return int(kept.read())
    except OSError:
        counted = count([program, empty] + args)
        with open(cache, "w") as kept:
            kept.write(str(counted))
        return counted


def main():
    if sys.argv[1] == "--whole":
        args, env, terminal = sys.argv[2:], {}, False
        while args[0].startswith("--"):
            if args[0] == "--terminal":
                terminal = True
            elif args[0].startswith("--env="):
                env = dict(v.split("=", 1) for v in args[0][len("--env="):].split())
            args = args[1:]
        print(count(args, env, terminal))
        return
    program, empty, path, waiting, args = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
    per_message = (count([program, path] + args) - empty_count(program, empty, args)) / waiting
    print("%.1f" % per_message)


main()
