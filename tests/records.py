#!/usr/bin/env python3
"""The one writer of the game's records for the tests, built byte by byte
here rather than with the programs' own constants, so that a wrong offset in
a program shows. Integers are little-endian.

A module, for the Python tests, and a command, for the shell's:
  records.py player SEX CLASS LEVEL GOLD BANK ID NAME   one player record
  records.py players                                    a player per name of
      standard input (each ended by a zero byte), player i (from 0) a level
      27 Wa, sex M, identifier 100 + i, gold i and bank -1
  records.py mail MARK NAME                             one mail record
  records.py mails MARK                                 a mail record per name
      of standard input (each ended by a zero byte)
The records go to standard output. A NAME is bytes: cut to its field, or
padded with zero bytes."""
import os
import struct
import sys

# The player record: 1180 bytes; sex, class and level, a byte each, from 0;
# gold and bank, 32 bits each, from 364; the identifier at 1020; the name's
# 33 bytes at 1147.
RECORD_SIZE, CODES_OFFSET, MONEY_OFFSET, ID_OFFSET = 1180, 0, 364, 1020
NAME_OFFSET, NAME_SIZE, NAME_COLUMNS = 1147, 33, 16
# The mail record: 100 bytes; the mark at 0, bytes the tools never read at 4,
# the recipient's 76 bytes at 24.
MAIL_SIZE, MARK_OFFSET, SUBJECT_OFFSET, RECIPIENT_OFFSET, RECIPIENT_SIZE = 100, 0, 4, 24, 76
SUBJECT = b"subject:          hi"


def player(sex, char_class, level, gold, bank, player_id, name):
    data = bytearray(RECORD_SIZE)
    struct.pack_into("<BBB", data, CODES_OFFSET, sex, char_class, level)
    struct.pack_into("<ii", data, MONEY_OFFSET, gold, bank)
    struct.pack_into("<i", data, ID_OFFSET, player_id)
    name = name[:NAME_SIZE]
    data[NAME_OFFSET:NAME_OFFSET + len(name)] = name
    return bytes(data)


def record(index, name):
    """Player `index` of a file of named players (see `players`)."""
    return player(1, 4, 27, index, -1, 100 + index, name)


def mail(mark, name):
    data = bytearray(MAIL_SIZE)
    struct.pack_into("<i", data, MARK_OFFSET, mark)
    data[SUBJECT_OFFSET:SUBJECT_OFFSET + len(SUBJECT)] = SUBJECT
    name = name[:RECIPIENT_SIZE]
    data[RECIPIENT_OFFSET:RECIPIENT_OFFSET + len(name)] = name
    return bytes(data)


def frame(index):
    """The listing line of player `index` before its name, and after the
    name's field."""
    head = b"%5d. ID: %5d (M) [27 Wa] " % (index + 1, 100 + index)
    return head, b" %9dg %9db" % (index, -1)


def line(index, shown, shown_columns):
    """Its listing line, without the line end, with the name shown as `shown`
    and padded to 16 of the `shown_columns` columns it takes."""
    head, tail = frame(index)
    return head + shown + b" " * max(0, NAME_COLUMNS - shown_columns) + tail


def names_of_stdin():
    return sys.stdin.buffer.read().split(b"\0")[:-1]


def main(argv):
    out = sys.stdout.buffer
    kind, args = argv[1], [os.fsencode(a) for a in argv[2:]]
    if kind == "player":
        numbers = [int(a) for a in args[:6]]
        out.write(player(*numbers, args[6]))
    elif kind == "players":
        for index, name in enumerate(names_of_stdin()):
            out.write(record(index, name))
    elif kind == "mail":
        out.write(mail(int(args[0]), args[1]))
    elif kind == "mails":
        mark = int(args[0])
        out.write(b"".join(mail(mark, name) for name in names_of_stdin()))
    else:
        sys.exit("records.py: unknown kind %s" % kind)


if __name__ == "__main__":
    main(sys.argv)
