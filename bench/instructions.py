#!/usr/bin/env python3
"""instructions.py PROGRAM EMPTY FILE WAITING [ARGS...]

Prints the instructions that PROGRAM runs per waiting message of FILE, as
valgrind's callgrind counts them: the count for `PROGRAM FILE ARGS...`, less
the count for the same on EMPTY, an empty file, over WAITING, the number of
waiting messages. Unlike a time, the count is the same on every run, so a
difference of a few percent between two builds can be read. Counts of
EMPTY are kept per program for the next call (in the folder of EMPTY)."""
import hashlib
import os
import re
import subprocess
import sys


def count(command):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                          command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected : (\d+)", done.stderr)
    if not found:
        sys.exit("instructions.py: callgrind counted nothing for %s:\n%s" % (command, done.stderr))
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
    program, empty, path, waiting, args = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
    per_message = (count([program, path] + args) - empty_count(program, empty, args)) / waiting
    print("%.1f" % per_message)


main()
