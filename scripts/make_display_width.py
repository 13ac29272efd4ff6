#!/usr/bin/env python3
"""Writes rosterlist/terminal/display_width.cpp: the columns a terminal gives each
Unicode character, from the Unicode Character Database of the Python that
runs it. Run it again to follow a newer Unicode version:

    python3 scripts/make_display_width.py > rosterlist/terminal/display_width.cpp

The rules are the ones terminals and the C library's wcwidth follow:
- no column for combining and format characters (general categories Mn, Me
  and Cf, but the soft hyphen) and for the Hangul vowels and final
  consonants that join a syllable (U+1160 to U+11FF);
- two for East Asian wide and full-width characters;
- one for every other."""
import sys
import unicodedata


# Where EastAsianWidth.txt gives characters not yet assigned two columns: the
# CJK blocks and planes. The database Python carries has no width for
# unassigned characters.
WIDE_UNASSIGNED = ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                   (0x20000, 0x2FFFD), (0x30000, 0x3FFFD))


def columns(code_point):
    character = chr(code_point)
    category = unicodedata.category(character)
    if code_point != 0xAD and category in ("Mn", "Me", "Cf"):
        return 0
    if 0x1160 <= code_point <= 0x11FF:
        return 0
    if category == "Cn":
        return 2 if any(first <= code_point <= last for first, last in WIDE_UNASSIGNED) else 1
    if unicodedata.east_asian_width(character) in ("W", "F"):
        return 2
    return 1


def ranges():
    """(first, last, columns) for the runs of characters that take 0 or 2."""
    runs = []
    for code_point in range(0x110000):
        width = columns(code_point)
        if width == 1:
            continue
        if runs and runs[-1][1] == code_point - 1 and runs[-1][2] == width:
            runs[-1][1] = code_point
        else:
            runs.append([code_point, code_point, width])
    return runs


def main():
    out = sys.stdout
    out.write("// Written by scripts/make_display_width.py from Unicode %s: do not edit.\n"
              % unicodedata.unidata_version)
    out.write('#include "display_width.h"\n\n#include <algorithm>\n#include <iterator>\n\n')
    out.write("namespace {\n\nstruct run {\n  char32_t first;\n  char32_t last;\n"
              "  unsigned char columns;\n};\n\n")
    out.write("// The characters that take no column or two, in order; all others take one.\n")
    out.write("// clang-format off\n")
    out.write("constexpr run RUNS[] = {\n")
    for first, last, width in ranges():
        out.write("    {0x%04X, 0x%04X, %d},\n" % (first, last, width))
    out.write("};\n// clang-format on\n\n}  // namespace\n\n")
    out.write("std::size_t display_columns(char32_t character) {\n"
              "  const run* found =\n"
              "      std::upper_bound(std::begin(RUNS), std::end(RUNS), character,\n"
              "                       [](char32_t wanted, const run& r) { return wanted < r.first; });\n"
              "  if (found == std::begin(RUNS) || std::prev(found)->last < character) {\n"
              "    return 1;\n"
              "  }\n"
              "  return std::prev(found)->columns;\n"
              "}\n")


main()
