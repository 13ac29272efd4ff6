#!/usr/bin/env python3
"""locale_names.py ROSTERLIST...

Lists players on a new pseudo-terminal under locales that the program cannot
load, each named by LC_ALL, LC_CTYPE or LANG alone, and checks each listing
whole. ROSTERLIST may start with an emulator.

Where no locale is loaded, the locale's name tells the terminal's set, as
the C library reads the name: its codeset, else the set that the list of
supported locales gives it:
- UTF-8 (an ungenerated en_US.UTF-8, de_DE.UTF-8@euro, hi_IN, sr_RS@latin,
  eo, ...): names show whole, letters C1 bytes among them, and are padded
  to the columns they take;
- C, POSIX or nothing: the same, padded by bytes;
- any other set (en_US.ISO-8859-1, ja_JP.SJIS, en_US, de_DE@euro, and
  en_US@euro.UTF-8, whose '.UTF-8' is its modifier's): no byte 0x80 to 0x9F
  reaches the terminal, even from inside valid UTF-8, as the program cannot
  tell a set whose letters those are from one whose terminal takes them for
  C1 controls such as CSI (0x9B).

The portable programs (--static) load no locale at all; a program that
loads locales is run with LOCPATH naming an empty folder, where none is
found but C.UTF-8, which the C library has built in, and where the machine
has no locale of that name elsewhere: the C library also reads the folders
of the system's locales (Debian's locales-all installs them there). An
environment whose locale loads all the same is skipped, and says so: the
program follows that locale, not its name. Each program gets exactly the
environment given, so Python's own choice of locale cannot leak into it.
Ends with 1 when any environment fails, else 77 when any was skipped."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from on_terminal import run_on_terminal  # noqa: E402
from records import line, record  # noqa: E402

UTF8, C, UNDECODED = "UTF-8", "C", "not UTF-8"

# Each name as stored, then as shown under each rule, with the columns the
# shown name takes there.
NAMES = [
    (b"Anna", {UTF8: (b"Anna", 4), C: (b"Anna", 4), UNDECODED: (b"Anna", 4)}),
    # Valid UTF-8 for "e2Jg0;pwnedG" with carons and circumflexes, whose
    # second bytes are CSI, OSC and ST.
    (b"\xc4\x9b2J\xc4\x9d0;pwned\xc4\x9c",
     {UTF8: (b"\xc4\x9b2J\xc4\x9d0;pwned\xc4\x9c", 12),
      C: (b"\xc4\x9b2J\xc4\x9d0;pwned\xc4\x9c", 15),
      UNDECODED: (b"\xc4?2J\xc4?0;pwned\xc4?", 15)}),
    # Raw C1 bytes, and controls that every rule stops.
    (b"\x9b2J\x85Next\x9d0;x\x9c",
     {UTF8: (b"?2J?Next?0;x?", 13), C: (b"?2J?Next?0;x?", 13),
      UNDECODED: (b"?2J?Next?0;x?", 13)}),
    (b"Ren\xe9\x1b[2J\x7f",
     {UTF8: (b"Ren\xe9?[2J?", 9), C: (b"Ren\xe9?[2J?", 9), UNDECODED: (b"Ren\xe9?[2J?", 9)}),
    # C1 controls and a bidirectional override written in UTF-8.
    (b"a\xc2\x9b31m\xe2\x80\xaeRev",
     {UTF8: (b"a?31m?Rev", 9), C: (b"a?31m?Rev", 9), UNDECODED: (b"a\xc2?31m\xe2?\xaeRev", 12)}),
    # Cyrillic and CJK: one and two columns a letter in UTF-8.
    ("Дмитрий".encode(),
     {UTF8: ("Дмитрий".encode(), 7), C: ("Дмитрий".encode(), 14),
      UNDECODED: (b"\xd0?\xd0\xbc\xd0\xb8\xd1?\xd1?\xd0\xb8\xd0\xb9", 14)}),
    ("日本語".encode(),
     {UTF8: ("日本語".encode(), 6), C: ("日本語".encode(), 9),
      UNDECODED: (b"\xe6?\xa5\xe6?\xac\xe8\xaa?", 9)}),
]

# The environments, each with the rule its locale's name gives.
ENVIRONMENTS = [
    ({"LANG": "en_US.UTF-8"}, UTF8),
    ({"LC_ALL": "en_US.utf8@euro"}, UTF8),
    ({"LC_CTYPE": "de_DE.UTF-8", "LANG": "en_US.ISO-8859-1"}, UTF8),
    ({"LC_ALL": "", "LC_CTYPE": "", "LANG": "ja_JP.UTF-8"}, UTF8),
    ({"LANG": "de_DE.UTF-8@euro"}, UTF8),
    ({"LANG": "hi_IN"}, UTF8),
    ({"LC_ALL": "sr_RS@latin"}, UTF8),
    ({"LANG": "eo"}, UTF8),
    ({"LC_CTYPE": "ta_IN"}, UTF8),
    ({}, C),
    ({"LANG": "C"}, C),
    ({"LC_ALL": "POSIX", "LANG": "en_US.UTF-8"}, C),
    ({"LANG": "en_US.ISO-8859-1"}, UNDECODED),
    ({"LANG": "en_US"}, UNDECODED),
    ({"LANG": "de_DE@euro"}, UNDECODED),
    ({"LANG": "en_US@euro.UTF-8"}, UNDECODED),
    ({"LC_ALL": "el_GR.ISO-8859-7"}, UNDECODED),
    ({"LC_CTYPE": "ru_RU.KOI8-R"}, UNDECODED),
    ({"LANG": "ru_RU.CP1251"}, UNDECODED),
    ({"LANG": "zh_TW.Big5"}, UNDECODED),
    ({"LANG": "ja_JP.eucJP"}, UNDECODED),
    ({"LANG": "ja_JP.SJIS"}, UNDECODED),
    ({"LC_ALL": "", "LC_CTYPE": "ja_JP.SJIS", "LANG": "en_US.UTF-8"}, UNDECODED),
]

LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_COLLATE",
                    "LC_NUMERIC", "LC_TIME", "LC_MONETARY")


def expected_listing(rule):
    return b"".join(line(i, *shown[rule]) + b"\n" for i, (_, shown) in enumerate(NAMES))


def locale_loads(env):
    """Whether the C library loads, in `env`, the locale that it names for
    LC_CTYPE: `locale` says when it cannot."""
    done = subprocess.run(["locale", "charmap"], env=env, capture_output=True, text=True)
    return done.returncode == 0 and "Cannot set LC_CTYPE" not in done.stderr


def main():
    command = sys.argv[1:]
    static = command[0] == "--static"
    if static:
        command = command[1:]
    failures = skipped = 0
    with tempfile.TemporaryDirectory() as work:
        players = os.path.join(work, "players.dat")
        with open(players, "wb") as out:
            for i, (stored, _) in enumerate(NAMES):
                out.write(record(i, stored))
        no_locales = os.path.join(work, "no-locales")
        os.mkdir(no_locales)
        base = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
        base["LOCPATH"] = no_locales
        for variables, rule in ENVIRONMENTS:
            title = " ".join("%s=%s" % item for item in variables.items()) or "no locale variable"
            env = dict(base, **variables)
            if not static and rule != C and locale_loads(env):
                skipped += 1
                print("skip %s: needs no locale of that name on the machine, but it loads "
                      "(from the system's folders, as Debian's locales-all puts them)" % title)
                continue
            status, got = run_on_terminal(command + [players], env=env)
            problems = []
            if status != 0:
                problems.append("status %d" % status)
            if rule == UNDECODED:
                c1 = sorted({b for b in got if 0x80 <= b <= 0x9F})
                if c1:
                    problems.append("C1 bytes reached the terminal: %s" % [hex(b) for b in c1])
            want = expected_listing(rule)
            if got != want:
                for number, (got_line, want_line) in enumerate(
                        zip(got.split(b"\n"), want.split(b"\n")), 1):
                    if got_line != want_line:
                        problems.append("line %d: got %r, want %r" % (number, got_line, want_line))
                if got.count(b"\n") != want.count(b"\n"):
                    problems.append("%d lines, want %d" % (got.count(b"\n"), want.count(b"\n")))
            if problems:
                failures += 1
                print("FAIL %s (%s)" % (title, rule))
                for problem in problems:
                    print("  " + problem)
            else:
                print("ok   %s (%s)" % (title, rule))
    print("%d of %d environments failed, %d skipped" % (failures, len(ENVIRONMENTS), skipped))
    return 1 if failures else 77 if skipped else 0


sys.exit(main())
