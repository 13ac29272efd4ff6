#!/usr/bin/env python3
"""columns.py ENCODING < TEXT

Prints, for each line of TEXT read in ENCODING, the number of columns a
terminal gives it, as Python's Unicode database has it: none for a combining
or format character, two for an East Asian wide or full-width one, one for
any other. The line end is not counted. The tests check with it, apart from
the program's own reckoning, that the listing's columns line up."""
import sys
import unicodedata


def columns(character):
    if unicodedata.category(character) in ("Mn", "Me", "Cf") and character != "\u00ad":
        return 0
    if 0x1160 <= ord(character) <= 0x11FF:
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def main():
    text = sys.stdin.buffer.read().decode(sys.argv[1])
    for line in text.split("\n")[:-1]:
        print(sum(columns(c) for c in line.rstrip("\r")))


if __name__ == "__main__":
    main()
