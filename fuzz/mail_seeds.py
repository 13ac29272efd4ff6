#!/usr/bin/env python3
"""mail_seeds.py DIR SAMPLE_MAIL...: writes the mail target's seeds into DIR.

Each seed is a query (a length byte, then the name) and pieces of the mail
file (mail_fuzz.cpp says how they read): the sample files record by record,
with several queries; and a few bytes each that grow into thousands of
records: more names than a block of the index holds, names of two letters,
names that differ at moving positions,
more messages than a chunk of references holds, waiting and read mail
mixed with records as they stand."""
import os
import sys


def query(name):
    return bytes([len(name)]) + name


def records(path):
    data = open(path, "rb").read()
    return b"".join(b"\0" + data[at:at + 100] for at in range(0, len(data), 100))


def repeated(times, kind, pattern):
    return bytes([times, kind, len(pattern)]) + pattern


def digits(places):
    """Pattern bytes for `places` digits of the record's number, highest first."""
    return bytes(range(places, 0, -1))



def main():
    out, samples = sys.argv[1], sys.argv[2:]
    seeds = []
    for name in [b"Brenna", b"Dagny", b"", b"Maximilian the Unyielding", b"Alal0", b"Nobody"]:
        for sample in samples:
            seeds.append(query(name) + records(sample))
    guests = repeated(157, 8, b"Guest" + digits(4))      # 5,024 names: two blocks
    seeds.append(query(b"Guest0123") + guests)
    seeds.append(query(b"Guest9999") + guests)
    two_letters = repeated(255, 0, digits(13))           # 8,160 names of 0 and 1
    seeds.append(query(b"0000000000101") + two_letters)
    ten_names = repeated(255, 8, b"Al" + digits(1)) + repeated(40, 8, b"Al" + digits(1))
    seeds.append(query(b"Al7") + ten_names)               # 9,440 messages: two chunks
    # Names of 0 and 1, mostly 0: no position parts many names, and the walk
    # looks at more positions than for any other shape.
    seldom = repeated(255, 1, bytes(range(24, 15, -1)))   # in base 3: 0 one time in 3
    seeds.append(query(b"000000001") + seldom)
    seldom_but_last = repeated(255, 2, bytes(range(22, 15, -1)) + digits(1))
    seeds.append(query(b"10000003") + seldom_but_last)
    # One name with a letter or two changed at positions that move: walks
    # go on past the first look, and on plans of their own.
    moving = repeated(255, 0, b"Al" + bytes([31]) * 13)  # 8,160 names
    seeds.append(query(b"AlqqqqqqqqqqqBq") + moving)
    mixed = (b"\0" + b"\xff" * 4 + b"\0" * 20 + b"Brenna".ljust(76, b"\0")
             + repeated(40, 136, b"[KoS]" + digits(3))    # every third not waiting
             + repeated(8, 33, b"Sir " + digits(2) + b" the Long Name of It")
             + b"\0" + b"\xff" * 30)                       # a last piece, no record
    seeds.append(query(b"[KoS]012") + mixed)
    seeds.append(query(b"Sir 00 the Long") + mixed)
    os.makedirs(out, exist_ok=True)
    for n, seed in enumerate(seeds, 1):
        with open(os.path.join(out, str(n)), "wb") as f:
            f.write(seed)


main()
