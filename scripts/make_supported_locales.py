#!/usr/bin/env python3
"""make_supported_locales.py SUPPORTED VERSION: writes, on standard output,
rosterlist/terminal/supported_locales.cpp: the names in the C library's
list of supported locales (the locales package's /usr/share/i18n/SUPPORTED)
that hold no codeset, each with whether its character set is UTF-8. Where no
locale is loaded, a name without a codeset tells the terminal's set by this
list alone (locale_name.h). VERSION names the list's source in the file's
first line. From Debian's package, without installing it:

    apt-get download locales && dpkg-deb -x locales_*.deb locales
    python3 scripts/make_supported_locales.py locales/usr/share/i18n/SUPPORTED \\
        "Debian's locales $(dpkg-deb -f locales_*.deb Version)" \\
        > rosterlist/terminal/supported_locales.cpp

The output depends on the list alone: the same list gives the same file."""
import sys


def main():
    path, version = sys.argv[1], sys.argv[2]
    entries = {}
    with open(path, encoding="ascii") as supported:
        for line in supported:
            fields = line.split()
            if len(fields) != 2 or fields[0].startswith("#"):
                continue
            name, charset = fields
            if "." not in name.split("@", 1)[0]:
                entries[name] = charset == "UTF-8"
    print("// Written by scripts/make_supported_locales.py from /usr/share/i18n/SUPPORTED")
    print("// of %s: do not edit." % version)
    print('#include "supported_locales.h"')
    print()
    print("#include <iterator>")
    print()
    print("namespace {")
    print()
    print("// In the order of their names' bytes, for a binary search.")
    print("// clang-format off")
    print("constexpr supported_locale LOCALES[] = {")
    for name in sorted(entries, key=lambda n: n.encode()):
        print('    {"%s", %s},' % (name, "true" if entries[name] else "false"))
    print("};")
    print("// clang-format on")
    print()
    print("}  // namespace")
    print()
    longest = max(len(name) for name in entries)
    if longest >= 24:
        sys.exit("make_supported_locales.py: a name of %d bytes; supported_locale holds 23" % longest)
    print("std::span<const supported_locale> supported_locales() {")
    print("  return {std::begin(LOCALES), std::end(LOCALES)};")
    print("}")


main()
