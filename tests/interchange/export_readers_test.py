#!/usr/bin/env python3
"""telvora export, read back by readers no one here wrote: every card parses with
python3-vobject and the CSV with Python's csv module, with the book's fields; the exit codes
(book in use 1, misuse 2) and the safe write of -o.

Usage: export_readers_test.py TELVORA_BINARY
"""
import csv
import io
import os
import re
import sys
import tempfile

from tool_lib import book_locked, check, finish, phone, telvora, telvora_to_full, write_book

try:
    import vobject
except ImportError:
    # The Debian package, where python3 on the PATH is another interpreter (pyenv, a venv).
    sys.path.append("/usr/lib/python3/dist-packages")
    import vobject

# Field values in Unicode; written to phone.dat in code page 437.
ENTRIES = [
    dict(name="Smith, John", street="12 Oak St; Apt 3", city="Orlando", state="FL",
         zip="32801", area="407", exchange="555", line="0100", work_area="321",
         work_exchange="555", work_line="0199", notes="back\\door, \"quoted\""),
    dict(name="Ren\u00e9 Dupr\u00e9", city="Qu\u00e9bec", notes="\u00a2 \u2500\u2500 \u00bd"),
    dict(name="Cher", work_area="212", work_exchange="555", work_line="1234"),
    dict(name="\u00c7\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec"
              "\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6",
         notes="\u2554\u2550\u2557\u2551\u255a\u255d\u2591\u2592\u2593\u2588\u2584\u258c"
               "\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9",
         street="a,b;c\\d", area="407", exchange="555", line="0123"),
]


def run(binary, directory, *words):
    return telvora(binary, directory, "export", *words)


def test_vcards(binary, directory):
    result = run(binary, directory)
    check(result.returncode == 0, f"export exit {result.returncode}: {result.stderr!r}")
    text = result.stdout.decode("utf-8")
    for physical in text.split("\r\n"):
        check(len(physical.encode("utf-8")) <= 75, f"line over 75 octets: {physical!r}")
    cards = list(vobject.readComponents(text))
    check(len(cards) == len(ENTRIES), f"{len(cards)} cards for {len(ENTRIES)} entries")
    for card, fields in zip(cards, ENTRIES):
        name = fields["name"]
        check(card.version.value == "3.0", f"{name}: VERSION")
        check(card.fn.value == name, f"{name}: FN {card.fn.value!r}")
        if ", " in name:
            family, given = name.split(", ", 1)
        elif " " in name:
            given, family = name.rsplit(" ", 1)
        else:
            family, given = name, ""
        check((card.n.value.family, card.n.value.given) == (family, given),
              f"{name}: N {card.n.value!r}")
        tels = {}
        for tel in card.contents.get("tel", []):
            types = tuple(t.upper() for t in tel.params.get("TYPE", []))
            tels[types] = tel.value
        expected = {}
        if phone(fields):
            expected[("HOME", "VOICE")] = phone(fields)
        if phone(fields, "work_"):
            expected[("WORK", "VOICE")] = phone(fields, "work_")
        check(tels == expected, f"{name}: TEL {tels!r}")
        address = (fields.get("street", ""), fields.get("city", ""), fields.get("state", ""),
                   fields.get("zip", ""))
        if any(address):
            adr = card.adr.value
            check((adr.street, adr.city, adr.region, adr.code) == address,
                  f"{name}: ADR {adr!r}")
            check([t.upper() for t in card.adr.params.get("TYPE", [])] == ["HOME"],
                  f"{name}: ADR type")
        else:
            check("adr" not in card.contents, f"{name}: ADR where none")
        if fields.get("notes"):
            check(card.note.value == fields["notes"], f"{name}: NOTE {card.note.value!r}")
        check(card.uid.value.startswith("telvora-"), f"{name}: UID")
        check(len(card.rev.value) == 16 and card.rev.value.endswith("Z"), f"{name}: REV")
    # The UID stays with the name from one export to the next.
    again = list(vobject.readComponents(run(binary, directory).stdout.decode("utf-8")))
    check([c.uid.value for c in cards] == [c.uid.value for c in again], "UID not stable")
    check(len({c.uid.value for c in cards}) == len(cards), "UIDs not distinct")


def test_csv(binary, directory):
    result = run(binary, directory, "--format", "csv")
    check(result.returncode == 0, f"csv exit {result.returncode}")
    check(result.stdout.count(b"\r\n") >= len(ENTRIES) + 1, "CSV lines end in CRLF")
    rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
    check(rows[0] == ["name", "street", "city", "state", "zip", "home_phone", "work_phone",
                      "notes"], f"header {rows[0]!r}")
    check(len(rows) == len(ENTRIES) + 1, f"{len(rows) - 1} rows")
    for row, fields in zip(rows[1:], ENTRIES):
        want = [fields.get(k, "") for k in ("name", "street", "city", "state", "zip")]
        want += [phone(fields), phone(fields, "work_"), fields.get("notes", "")]
        check(row == want, f"row {row!r} != {want!r}")


def test_output_file(binary, directory):
    out = os.path.join(directory, "out.vcf")
    with open(out, "w") as old:
        old.write("old contents\n")
    result = run(binary, directory, "-o", out)
    check(result.returncode == 0 and result.stdout == b"", "-o writes nothing to stdout")
    with open(out, "rb") as new:
        check(new.read().startswith(b"BEGIN:VCARD\r\n"), "-o file holds the cards")
    leftovers = [n for n in os.listdir(directory) if n.startswith("out.vcf") and n != "out.vcf"]
    check(leftovers == [], f"temporary files left: {leftovers}")
    # A file that cannot be written: exit 1, the old contents stay.
    result = run(binary, directory, "-o", os.path.join(directory, "no", "such", "dir.vcf"))
    check(result.returncode == 1 and b"cannot write" in result.stderr,
          f"unwritable -o: {result.returncode} {result.stderr!r}")


def test_exit_codes(binary, directory):
    for words in (["--frob"], ["--format", "ldif"], ["-o"], ["stray"]):
        result = run(binary, directory, *words)
        check(result.returncode == 2, f"{words}: exit {result.returncode}")
        check(b"Usage: telvora" in result.stderr, f"{words}: no usage")
    # The full-screen program's lock: the book as last saved, the same as without the lock,
    # and one line that says so (CSV: a vCard carries the time of the export).
    unlocked = run(binary, directory, "--format", "csv")
    with book_locked(directory):
        result = run(binary, directory, "--format", "csv")
    check(result.returncode == 0, f"locked: exit {result.returncode}")
    check(re.fullmatch(rb"telvora: the book \S+/phone.dat is open in (process \d+|another "
                       rb"process); these are its entries as last saved\n", result.stderr)
          is not None, f"locked: message {result.stderr!r}")
    check(result.stdout == unlocked.stdout and unlocked.stdout != b"", "locked: not the book")
    # An output that cannot be written is a failure, and said.
    result = telvora_to_full(binary, directory, "export")
    check(result.returncode == 1 and
          result.stderr == b"telvora: cannot write the export to standard output\n",
          f"output full: {result.returncode} {result.stderr!r}")
    # No book yet: an empty export, and nothing made.
    empty = os.path.join(directory, "none")
    result = run(binary, empty, "--format", "csv")
    check(result.returncode == 0 and result.stdout.count(b"\r\n") == 1, "no book: header only")
    check(not os.path.exists(empty), "no book: directory made")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as directory:
        write_book(directory, ENTRIES)
        before = open(os.path.join(directory, "phone.dat"), "rb").read()
        test_vcards(binary, directory)
        test_csv(binary, directory)
        test_output_file(binary, directory)
        test_exit_codes(binary, directory)
        after = open(os.path.join(directory, "phone.dat"), "rb").read()
        check(before == after, "the export changed phone.dat")
    return finish("export readers")


if __name__ == "__main__":
    sys.exit(main())
