#!/usr/bin/env python3
"""charsets.py LOCALE CODEC ROSTERLIST...
charsets.py --cover LOCALE...

Lists players on a new pseudo-terminal in LOCALE and checks the listing's
bytes: no byte 0x00 to 0x1F (but the line end) or 0x7F reaches the terminal,
whatever the locale's character set calls it; ASCII names show whole and are
padded to 16 columns; each of the 256 byte values alone in a name, a letter at
a name's end and a control after a letter show as stored or as '?', never
swallowing a neighbour; and, where Python has a CODEC for the set ('-' where
it has none), the set's own letters show whole, each line taking the same
columns as Python's Unicode database counts them (columns.py).

Python reads its own environment in its own locale: a set it has no codec for
(TCVN5712-1, say) would stop it from starting, so only the listing runs in
LOCALE. Without the locale, the test is skipped (status 77) and says so.

With --cover, checks that the LOCALEs between them have every character set
of the system's list of supported locales."""
import locale
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from columns import columns  # noqa: E402
from on_terminal import run_on_terminal  # noqa: E402
from records import NAME_COLUMNS, NAME_SIZE, frame, line, record  # noqa: E402


class Listing:
    """The names of one player file, each with a check of its listing line."""

    def __init__(self):
        self.names, self.checks = [], []

    def add(self, name, title, check):
        self.names.append(name)
        self.checks.append((title, check))

    def exactly(self, name, shown, shown_columns, title):
        index = len(self.names)
        want = line(index, shown, shown_columns)
        self.add(name, title, lambda got: None if got == want else "want %r" % want)

    def either(self, name, allowed, title):
        """The name shows as one of `allowed`, within the line's frame."""
        index = len(self.names)
        head, tail = frame(index)

        def check(got):
            if not (got.startswith(head) and got.endswith(tail)):
                return "the line's frame is broken"
            middle = got[len(head):len(got) - len(tail)]
            if not any(middle.rstrip(b" ") == a.rstrip(b" ") for a in allowed):
                return "name shown as %r, want one of %r" % (middle, allowed)
            return None
        self.add(name, title, check)


def own_letters(codec):
    """Names made of the set's own letters, as Python's codec writes them."""
    candidates, alone = [], []
    for byte in range(0x80, 0x100):
        try:
            alone.append(bytes([byte]).decode(codec))
        except UnicodeDecodeError:
            pass
    if len(alone) >= 0x40:  # a single-byte set
        pool = alone
    else:
        ranges = [(0x391, 0x3A9), (0x410, 0x44F), (0x3041, 0x3096), (0x30A1, 0x30F6),
                  (0x4E00, 0x4E60), (0x6C00, 0x6C20), (0xAC00, 0xAC30), (0xFF10, 0xFF5A),
                  (0xFF61, 0xFF9F)]
        pool = [chr(c) for low, high in ranges for c in range(low, high + 1)]
    for character in pool:
        if unicodedata.category(character)[0] not in "LNPS":
            continue
        try:
            encoded = character.encode(codec)
        except UnicodeEncodeError:
            continue
        # Python writes what EUC-KR lacks as a sequence of jamo; the C library
        # does not read those back as one letter.
        if (encoded.decode(codec, "replace") == character and min(encoded) >= 0x80 and
                len(encoded) <= 4):
            candidates.append(character)
    names, name = [], ""
    for character in candidates:
        longer = name + character
        if len(longer.encode(codec)) > NAME_SIZE or sum(map(columns, longer)) > NAME_COLUMNS:
            names.append(name)
            longer = character
        name = longer
    return names + ([name] if name else [])


# The names each set has to show exactly: (stored, shown, columns).
EXACT = {
    "CP1258": [(b"\xe3\xe5\xe3", b"\xe3\xe5\xe3", 3), (b"Aldric\xec", b"Aldric\xec", 6)],
    "CP1255": [("דוד".encode("cp1255"), "דוד".encode("cp1255"), 3),
               ("שלום".encode("cp1255"), "שלום".encode("cp1255"), 4)],
}
# Tamil names in TSCII: consonants, vowels, and the two-byte glyphs of a
# vowel sign written before its consonant.
TAMIL = [b"\xb8\xa1\xb8", b"\xa6\xb8\xbf\xa1", b"\xab\xc3\xc4", b"\x83\xa4\x85\x82", b"\xa7\xc1\xb5"]


def build(charset, codec):
    listing = Listing()
    for name in [b"Bob", b"Aldric", b"Maximilian the Unyielding", b"x"]:
        listing.exactly(name, name, len(name), "ASCII %r" % name)
    for stored in [b"A\x7fB", b"Evil\x1b[2J", b"\x05enq", b"\x02\x14\x1e"]:
        shown = bytes(b if 0x20 <= b < 0x7F else 0x3F for b in stored)
        listing.exactly(stored, shown, len(shown), "controls %r" % stored)
    for byte in range(0x100):
        stored = bytes([byte]) if byte else b""
        if byte == 0x20 or 0x21 <= byte < 0x7F:
            listing.exactly(stored, stored, 1, "the byte %#04x alone" % byte)
        elif byte < 0x20 or byte == 0x7F:
            listing.exactly(stored, b"?" if byte else b"", 1 if byte else 0,
                            "the byte %#04x alone" % byte)
        else:
            listing.either(stored, [stored, b"?"], "the byte %#04x alone" % byte)
    for byte in range(0x80, 0x100):
        listing.either(b"ab" + bytes([byte]), [b"ab" + bytes([byte]), b"ab?"],
                       "a letter before the byte %#04x at the end" % byte)
    for byte in list(range(1, 0x20)) + [0x7F]:
        listing.exactly(b"A" + bytes([byte]) + b"B", b"A?B", 3,
                        "the control %#04x after a letter" % byte)
    for stored, shown, shown_columns in EXACT.get(charset, []):
        listing.exactly(stored, shown, shown_columns, "the set's own %r" % stored)
    if charset == "TSCII":
        for name in TAMIL:
            listing.either(name, [name], "Tamil %r shown whole" % name)
    letters = own_letters(codec) if codec != "-" else []
    for name in letters:
        stored = name.encode(codec)
        listing.exactly(stored, stored, sum(map(columns, name)), "letters %r" % name)
    return listing, len(letters)


def cover(names):
    charsets, missing_locales = set(), []
    for name in names:
        try:
            locale.setlocale(locale.LC_CTYPE, name)
            charsets.add(locale.nl_langinfo(locale.CODESET))
        except locale.Error:
            missing_locales.append(name)
    if missing_locales:
        print("skip: needs the locales %s (scripts/make_locales.sh makes them in build/locales)"
              % " ".join(missing_locales))
        return 77
    try:
        sources = os.environ.get("I18NPATH", "/usr/share/i18n")
        with open(os.path.join(sources, "SUPPORTED"), encoding="latin-1") as supported:
            wanted = {line.split()[1] for line in supported if len(line.split()) == 2}
    except OSError:
        print("skip: needs the system's list of supported locales (Debian locales)")
        return 77
    missing = sorted(wanted - charsets)
    print("%d character sets supported, %d tested" % (len(wanted), len(charsets)))
    if missing:
        print("FAIL no test lists in: %s" % " ".join(missing))
    return 1 if missing else 0


def main():
    if sys.argv[1] == "--cover":
        return cover(sys.argv[2:])
    name, codec, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    try:
        locale.setlocale(locale.LC_CTYPE, name)
    except locale.Error:
        print("skip %s: needs the locale (scripts/make_locales.sh makes it in build/locales)"
              % name)
        return 77
    charset = locale.nl_langinfo(locale.CODESET)
    locale.setlocale(locale.LC_CTYPE, "C")
    listing, letter_names = build(charset, codec)
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "charsets-%d.dat" % os.getpid())
    try:
        with open(path, "wb") as players:
            for index, stored in enumerate(listing.names):
                players.write(record(index, stored))
        env = dict(os.environ, LC_ALL=name)
        status, received = run_on_terminal(command + [path], env=env)
    finally:
        os.remove(path)
    problems = []
    if status != 0:
        problems.append("status %d" % status)
    raw = sorted({b for b in received if (b < 0x20 and b != 0x0A) or b == 0x7F})
    if raw:
        problems.append("raw control bytes reached the terminal: %s" % [hex(b) for b in raw])
    lines = received.split(b"\n")
    if lines[-1] != b"" or len(lines) - 1 != len(listing.names):
        problems.append("%d lines for %d players" % (len(lines) - 1, len(listing.names)))
    for got, (title, check) in zip(lines, listing.checks):
        problem = check(got)
        if problem:
            problems.append("%s: got %r, %s" % (title, got, problem))
    print("%s (%s): %d players, %d names of the set's own letters" %
          (name, charset, len(listing.names), letter_names))
    for problem in problems[:30]:
        print("FAIL " + problem)
    if len(problems) > 30:
        print("... and %d more" % (len(problems) - 30))
    return 1 if problems else 0


sys.exit(main())
