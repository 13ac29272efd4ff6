#!/usr/bin/env python3
"""fifo_writer.py FIFO FILE WAITED

Writes FILE into FIFO once a reader has FIFO open, and exits 0 (1 when the
reader goes away before the end). A non-blocking open for writing fails with
ENXIO while no process has the FIFO open for reading, as POSIX says, so it
is tried until it succeeds, for at most 30 s (then exit 98). WAITED is made
after the first try that found no reader: then this writer was there first,
and any reader came to a writer that waited for it."""
import errno
import fcntl
import os
import sys
import time


def main():
    fifo, source, waited = sys.argv[1:4]
    deadline = time.monotonic() + 30
    while True:
        try:
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError as error:
            if error.errno != errno.ENXIO:
                raise
        if not os.path.exists(waited):
            open(waited, "w").close()
        if time.monotonic() > deadline:
            sys.exit(98)
        time.sleep(0.005)
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
    with open(source, "rb") as data:
        try:
            while True:
                chunk = memoryview(data.read(1 << 16))
                if not chunk:
                    break
                while chunk:
                    chunk = chunk[os.write(fd, chunk):]
        except BrokenPipeError:
            return 1
        finally:
            os.close(fd)
    return 0


sys.exit(main())
