#!/usr/bin/env python3
"""interleave.py RUNS WARMUP OUTPUT CSV [--env=VARS] NAME COMMAND [NAME COMMAND]...

Times the commands side by side in rounds: each round runs every command
once, in an order shuffled anew (a fixed seed). hyperfine runs all of one
command's runs before the next command's, so on a shared machine whose
speed drifts over seconds its ratios drift too; here every command meets
the same moments. A COMMAND is split as a shell would split it. OUTPUT is
null (standard output into /dev/null), pipe (into a pipe that is read to its
end) or terminal (onto a new pseudo-terminal, read to its end). With
--env=VARS (NAME=VALUE separated by blanks, or nothing) the commands run in
that environment alone, as under `env -i`. Writes CSV with hyperfine's first
columns: command,mean,stddev,median,user,system,min,max (seconds)."""
import os
import pty
import random
import shlex
import statistics
import sys
import time


def run(argv, output, null, env):
    reader = None
    if output == "pipe":
        reader, writer = os.pipe()
    elif output == "terminal":
        reader, writer = pty.openpty()
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(writer if reader is not None else null, 1)
        os.dup2(null, 2)
        if reader is not None:
            os.close(reader)
            os.close(writer)
        try:
            if env is None:
                os.execvp(argv[0], argv)
            else:
                os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    if reader is not None:
        os.close(writer)
        try:
            while os.read(reader, 1 << 16):
                pass
        except OSError:  # EIO: the terminal's last holder closed it
            pass
        os.close(reader)
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime, usage.ru_stime


def main():
    runs, warmup, output, csv = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    pairs, env = sys.argv[5:], None
    if pairs[0].startswith("--env="):
        env = dict(v.split("=", 1) for v in pairs[0][len("--env="):].split())
        pairs = pairs[1:]
    names, commands = pairs[0::2], [shlex.split(c) for c in pairs[1::2]]
    null = os.open(os.devnull, os.O_WRONLY)
    shuffle = random.Random(1)
    times = {name: [] for name in names}
    for round_number in range(warmup + runs):
        order = list(range(len(names)))
        shuffle.shuffle(order)
        for i in order:
            measured = run(commands[i], output, null, env)
            if round_number >= warmup:
                times[names[i]].append(measured)
    with open(csv, "w") as out:
        out.write("command,mean,stddev,median,user,system,min,max\n")
        for name in names:
            wall = [t[0] for t in times[name]]
            out.write("%s,%f,%f,%f,%f,%f,%f,%f\n" % (
                name, statistics.mean(wall), statistics.stdev(wall) if len(wall) > 1 else 0,
                statistics.median(wall), statistics.median(t[1] for t in times[name]),
                statistics.median(t[2] for t in times[name]), min(wall), max(wall)))


main()
