"""Player files for the tests, written as the game writes them: 1180-byte
records, little-endian, with the name in the last 33 bytes. Player i (from 0)
is a level 27 Wa, sex M, with identifier 100 + i, gold i and bank -1; only
its name is given. line() is the listing line that rosterlist prints for it."""
import struct

RECORD_SIZE, NAME_OFFSET, NAME_SIZE, NAME_COLUMNS = 1180, 1147, 33, 16


def record(index, name):
    data = bytearray(RECORD_SIZE)
    data[0:3] = bytes([1, 4, 27])
    struct.pack_into("<ii", data, 364, index, -1)
    struct.pack_into("<i", data, 1020, 100 + index)
    name = name[:NAME_SIZE]
    data[NAME_OFFSET:NAME_OFFSET + len(name)] = name
    return bytes(data)


def frame(index):
    """The line of player `index` before its name, and after the name's
    field."""
    head = b"%5d. ID: %5d (M) [27 Wa] " % (index + 1, 100 + index)
    return head, b" %9dg %9db" % (index, -1)


def line(index, shown, shown_columns):
    """The line, without its line end, with the name shown as `shown` and
    padded to 16 of the `shown_columns` columns it takes."""
    head, tail = frame(index)
    return head + shown + b" " * max(0, NAME_COLUMNS - shown_columns) + tail
