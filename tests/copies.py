#!/usr/bin/env python3
"""copies.py SOURCE_DIR: the copies between the two tools are alike.

The tools share no code. Where they need the same lines, each holds a copy,
between "// copy begins: NAME, as in PATH" and "// copy ends", PATH naming
the other tool's file. Each copy must have its twin in PATH, under the same
NAME and naming this file back, and the two must be the same line for line,
but for the words that name each tool's own things (its name, its data
file). Prints each difference; ends with 1 when there is any."""
import difflib
import os
import re
import sys

BEGINS = re.compile(r"^// copy begins: (.+), as in (\S+)$")
ENDS = "// copy ends"
# Each tool's own words, and what they stand for in the comparison.
OWN_WORDS = [("postcheck", "TOOL"), ("rosterlist", "TOOL"),
             ("mail file", "DATA FILE"), ("player file", "DATA FILE")]


def copies_in(root, path):
    """{name: (twin's path, lines)} of the copies in root/path."""
    found = {}
    with open(os.path.join(root, path)) as source:
        lines = source.read().split("\n")
    i = 0
    while i < len(lines):
        begins = BEGINS.match(lines[i])
        if begins:
            name, twin = begins.groups()
            end = lines.index(ENDS, i + 1)
            if name in found:
                sys.exit("copies.py: %s holds two copies named %r" % (path, name))
            found[name] = (twin, lines[i + 1:end])
            i = end
        i += 1
    return found


def normalized(lines):
    out = []
    for line in lines:
        for word, stands_for in OWN_WORDS:
            line = line.replace(word, stands_for)
        out.append(line)
    return out


def main():
    root = sys.argv[1]
    copies = {}
    for tool in ("postcheck", "rosterlist"):
        for name in sorted(os.listdir(os.path.join(root, tool))):
            path = tool + "/" + name
            if name.endswith((".h", ".cpp")):
                copies[path] = copies_in(root, path)
    problems = 0
    seen = 0
    for path, found in sorted(copies.items()):
        for name, (twin, lines) in sorted(found.items()):
            seen += 1
            other = copies.get(twin, {}).get(name)
            if other is None or other[0] != path:
                print("FAIL %s: the copy %r has no twin in %s naming it back" % (path, name, twin))
                problems += 1
                continue
            diff = list(difflib.unified_diff(normalized(other[1]), normalized(lines), twin, path,
                                             lineterm="", n=1))
            if diff:
                print("FAIL %s: the copy %r differs from %s's:" % (path, name, twin))
                print("\n".join("  " + line for line in diff))
                problems += 1
            else:
                print("ok   %s: %r is alike in %s" % (path, name, twin))
    if seen == 0:
        print("FAIL no copy found")
        problems += 1
    return 1 if problems else 0


sys.exit(main())
