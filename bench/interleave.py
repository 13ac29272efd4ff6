#!/usr/bin/env python3
"""interleave.py RUNS WARMUP OUTPUT CSV NAME COMMAND [NAME COMMAND]...

Times the commands side by side in rounds: each round runs every command
once, in an order shuffled anew (a fixed seed), and only the medians count.
hyperfine runs all of one command's runs before the next command's, so on a
shared machine whose speed drifts over seconds its ratios drift too; here
every command meets the same moments. A COMMAND is split as a shell would
split it. OUTPUT is null (standard output into /dev/null) or pipe (into a
pipe that is read to its end). Writes CSV with hyperfine's first columns:
command,mean,stddev,median,user,system,min,max (seconds)."""
import os
import random
import shlex
import statistics
import sys
import time


def run(argv, output, null):
    reader = None
    if output == "pipe":
        reader, writer = os.pipe()
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(writer if reader is not None else null, 1)
        os.dup2(null, 2)
        if reader is not None:
            os.close(reader)
            os.close(writer)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    if reader is not None:
        os.close(writer)
        while os.read(reader, 1 << 16):
            pass
        os.close(reader)
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime, usage.ru_stime


def main():
    runs, warmup, output, csv = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    pairs = sys.argv[5:]
    names, commands = pairs[0::2], [shlex.split(c) for c in pairs[1::2]]
    null = os.open(os.devnull, os.O_WRONLY)
    shuffle = random.Random(1)
    times = {name: [] for name in names}
    for round_number in range(warmup + runs):
        order = list(range(len(names)))
        shuffle.shuffle(order)
        for i in order:
            measured = run(commands[i], output, null)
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
