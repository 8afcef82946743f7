#!/usr/bin/env python3
"""Fails when a source file includes one of a layer it must not see.

The layers: screen/ at the bottom sees only itself; store/ sees screen/; the hosts in
platform/ see screen/ and each other; the program's routines (shell/, editing/, finding/)
see screen/, store/ and each other, never a host; interchange/ (the formats) sees screen/,
store/ and platform/posix; commands/ (export, import, find) sees those, cli/ and interchange/;
sync/ sees those and commands/. Tests, tools, fuzz targets, benchmarks,
main.cpp and the command line beside it (cli/) may include anything; no layer sees cli/.

Usage: layers_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

ROUTINES = {"screen", "store", "shell", "editing", "finding"}
ALLOWED = {
    "screen": {"screen"},
    "store": {"screen", "store"},
    "platform": {"screen", "platform"},
    "shell": ROUTINES,
    "editing": ROUTINES,
    "finding": ROUTINES,
    # The interchange formats: the book and the POSIX files,
    # never the full-screen program's routines or its terminal.
    "interchange": {"screen", "store", "platform/posix", "interchange"},
    # The commands beside the full-screen program, on the formats: the command line's
    # words and the tools' book, never the full-screen program.
    "commands": {"screen", "store", "platform/posix", "cli", "interchange", "commands"},
    # The sync between the book and a vdir: on the interchange formats, never the
    # full-screen program.
    "sync": {"screen", "store", "platform/posix", "cli", "interchange", "commands", "sync"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def violations(root):
    for layer, allowed in sorted(ALLOWED.items()):
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                parts = match.group(1).split("/")
                target = parts[0]
                if target == "platform" and len(parts) > 2 and "platform" not in allowed:
                    target = "/".join(parts[:2])
                if "/" in match.group(1) and target not in allowed:
                    yield f"{path.relative_to(root)}:{number}: includes {match.group(1)}"


def main():
    root = pathlib.Path(sys.argv[1])
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) run against the layers", file=sys.stderr)
        return 1
    print("layers: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
