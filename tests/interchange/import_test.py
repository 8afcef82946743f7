#!/usr/bin/env python3
"""telvora import and find, run as the real binary: the sample files of phones and mail
programs, a dry run that writes nothing, a book in use (1), a full book (3, the rest listed),
and the round trip: a book of entries that fit the formats, two and three of them of one
name, exported as vCard and imported into an empty book, is the same phone.dat, byte for
byte (each card's UID tells which entry of its name it is); as CSV, which has no UID, the
second and third of a name are told what differs and left out (one contact, one entry).

Usage: import_test.py TELVORA_BINARY
"""
import os
import re
import sys

from tool_lib import (SLOTS, book_entries, book_image, book_locked, check, read_book, run_tests,
                      telvora, telvora_to_full, write_book)

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
SUMMARY = re.compile(r"imported (\d+), skipped (\d+), not imported (\d+)")

# Entries as the Enter command makes them (in name order, as it leaves the book), with
# what the formats carry: code page 437 text, commas, semicolons, quotes and backslashes.
ENTRIES = sorted([
    dict(name="Smith, John", street="12 Oak St; Apt 3", city="Orlando", state="Fla",
         zip="32801", area="407", exchange="555", line="0100", work_area="321",
         work_exchange="555", work_line="0199", notes='back\\door, "quoted"'),
    dict(name="Smith, John", street="12 Oak St; Apt 3", city="Orlando", state="Fla",
         zip="32801", area="407", exchange="555", line="0200", work_area="321",
         work_exchange="555", work_line="0199", notes='back\\door, "quoted"'),
    dict(name="Ren\u00e9 Dupr\u00e9", street="1 Rue", city="Qu\u00e9bec", state="QC",
         zip="G1R", area="418", exchange="555", line="0142", notes="\u00a2 \u2500\u2500 \u00bd"),
    dict(name="Cher", city="Orlando", state="Fla", area="407", exchange="555", line="0000",
         work_area="212", work_exchange="555", work_line="1234"),
    dict(name="Cher", city="Tampa", state="Fla", area="813", exchange="555", line="0001"),
    dict(name="Cher", city="Miami", state="Fla", area="305", exchange="555", line="0002"),
    dict(name="\u00c7\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec"
              "\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6",
         street="a,b;c\\d", city="\u2554\u2550\u2557 \u03b1\u00df\u0393\u03c0",
         state="\u00b1\u2265\u2264", zip="1", area="407", exchange="555", line="0123",
         notes="\u2591\u2592\u2593\u2588\u2584\u258c\u2590\u2580\u03a3\u03c3\u00b5\u03c4"),
    dict(name="Zed Only Work", city="Ocala", state="Fla", work_area="352",
         work_exchange="555", work_line="0111"),
], key=lambda fields: fields["name"].encode("cp437"))

def summary(result):
    lines = result.stderr.decode("utf-8", "replace").splitlines()
    match = SUMMARY.fullmatch(lines[-1]) if lines else None
    return tuple(int(n) for n in match.groups()) if match else None


# The first entry of each name in ENTRIES, and what a CSV row of each other one is told:
# without a UID, a row of a name the book has is compared with its first entry.
FIRSTS = [entry for i, entry in enumerate(ENTRIES)
          if all(other["name"] != entry["name"] for other in ENTRIES[:i])]
CSV_DIFFERS = {
    "0001": 'city differs ("Tampa" in the file), home number differs (813-555-0001 in the '
            'file), work number differs (none in the file)',
    "0002": 'city differs ("Miami" in the file), home number differs (305-555-0002 in the '
            'file), work number differs (none in the file)',
    "0200": "home number differs (407-555-0200 in the file)",
}
CSV_LEFT_OUT = [f"telvora import: standard input:{ENTRIES.index(entry) + 2}: {entry['name']}: "
                f"{CSV_DIFFERS[entry['line']]}; --replace takes the file's"
                for entry in ENTRIES if entry not in FIRSTS]


def test_round_trip(binary, work):
    source = os.path.join(work, "source")
    write_book(source, ENTRIES)
    kept = {"vcard": ENTRIES, "csv": FIRSTS}
    left_out = {"vcard": [], "csv": CSV_LEFT_OUT}
    for form in ("vcard", "csv"):
        exported = telvora(binary, source, "export", "--format", form)
        check(exported.returncode == 0, f"{form}: export exit {exported.returncode}")
        target = os.path.join(work, "empty-" + form)  # not there yet: the import makes it
        # From standard input, as a pipe gives it.
        result = telvora(binary, target, "import", "-", stdin=exported.stdout)
        check(result.returncode == 0, f"{form}: import exit {result.returncode}")
        lines = result.stderr.decode("utf-8").splitlines()
        out = len(left_out[form])
        check(lines == left_out[form] + [f"imported {len(ENTRIES) - out}, skipped 0, "
                                         f"not imported {out}"],
              f"{form}: report {result.stderr!r}")
        check(os.path.exists(os.path.join(target, "phone.dat")) and
              read_book(target) == book_image(kept[form]), f"{form}: phone.dat differs")
        # Again, into that book and into the one exported: every entry is in the book
        # already, and the book is not written.
        for book, skipped in ((target, len(ENTRIES) - out), (source, len(ENTRIES))):
            before = os.stat(os.path.join(book, "phone.dat"))
            again = telvora(binary, book, "import", "-", stdin=exported.stdout)
            check(again.returncode == 0 and
                  summary(again) == (0, skipped, len(ENTRIES) - skipped),
                  f"{form}: import again into {book}: {again.stderr!r}")
            after = os.stat(os.path.join(book, "phone.dat"))
            check((after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns),
                  f"{form}: an import of what {book} holds wrote it")


# Frank Castle in the book, and files of him: the real binary, its report word for word,
# the book after it. A file's parts (a CSV column, a vCard property) are all it compares or,
# with --replace, sets.
FRANK = dict(name="Frank Castle", street="1 Elm St", city="Orlando", state="FL", zip="32801",
             area="407", exchange="555", line="0100", work_area="321", work_exchange="555",
             work_line="0199", notes="neighbour")
ONE_ENTRY_CASES = [
    ("the same", [], "name,home_phone\nFrank Castle,407-555-0100\n",
     [":2: Frank Castle: skipped: in the book already", "imported 0, skipped 1, not imported 0"],
     FRANK),
    ("a changed number", [], "name,home_phone\nFrank Castle,407-555-9999\n",
     [":2: Frank Castle: home number differs (407-555-9999 in the file); --replace takes the "
      "file's", "imported 0, skipped 0, not imported 1"], FRANK),
    ("--replace sets the number alone", ["--replace"],
     "name,home_phone\nFrank Castle,407-555-9999\n",
     [":2: Frank Castle: replaced in the entry of that name: home number",
      "imported 1, skipped 0, not imported 0"], dict(FRANK, line="9999")),
    ("--replace of a card with a NOTE alone keeps the rest", ["--replace"],
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Castle\r\nNOTE:moved away\r\nEND:VCARD\r\n",
     [":1: Frank Castle: replaced in the entry of that name: notes",
      "imported 1, skipped 0, not imported 0"], dict(FRANK, notes="moved away")),
]


def test_one_contact_one_entry(binary, work):
    for what, options, text, report, after in ONE_ENTRY_CASES:
        book = os.path.join(work, "frank")
        write_book(book, [FRANK])
        path = os.path.join(work, "frank.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        result = telvora(binary, book, "import", *options, path)
        want = [("telvora import: " + path + line if line.startswith(":") else line)
                for line in report]
        check(result.returncode == 0 and result.stderr.decode("utf-8").splitlines() == want,
              f"{what}: {result.returncode} {result.stderr!r}")
        check(book_entries(read_book(book)) == [after],
              f"{what}: the book {book_entries(read_book(book))}")


def test_fixtures(binary, work):
    book = os.path.join(work, "samples")
    files = sorted(os.path.join(FIXTURES, name) for name in os.listdir(FIXTURES)
                   if name.endswith(".vcf"))
    check(len(files) >= 3, f"sample files: {files}")
    total = 0
    for path in files:
        result = telvora(binary, book, "import", path)
        counts = summary(result)
        check(result.returncode == 0 and counts and counts[0] >= 1 and counts[1:] == (0, 0),
              f"{os.path.basename(path)}: exit {result.returncode} {result.stderr!r}")
        total += counts[0] if counts else 0
    everyone = telvora(binary, book, "find", "")
    lines = everyone.stdout.decode("utf-8").splitlines()
    check(len(lines) == total, f"{len(lines)} entries for {total} imported")
    check(lines == sorted(lines, key=lambda line: line.split("\t")[0].encode("cp437")),
          "the book is not in name order")
    for text, line in [
            ("Ann Smith", "Ann Smith\t(407) 555-0100\t(407) 555-0199\tWinter Park"),
            ("O'Brien", "Siobh\u00e1n O'Brien\t(407) 555-0100\t(321) 555-0199\tOrlando"),
            ("Kowalski", "Zo\u00eb Kowalski\t(407) 555-0188\t(407) 555-0100\tWinter Park")]:
        found = telvora(binary, book, "find", text.lower())
        check(found.returncode == 0 and found.stdout.decode("utf-8") == line + "\n",
              f"find {text}: {found.returncode} {found.stdout!r}")
    check(telvora(binary, book, "find", "nobody at all").returncode == 1, "find none: not 1")
    full = telvora_to_full(binary, book, "find", "kowalski")
    check(full.returncode == 1 and full.stderr == b"telvora: cannot write to standard output\n",
          f"find into a full output: {full.returncode} {full.stderr!r}")


def test_dry_run(binary, work):
    book = os.path.join(work, "dry")
    write_book(book, ENTRIES[:1])
    before, inode = read_book(book), os.stat(os.path.join(book, "phone.dat")).st_ino
    sample = os.path.join(FIXTURES, "phone_2_1.vcf")
    result = telvora(binary, book, "import", "--dry-run", sample)
    check(result.returncode == 0 and summary(result) and summary(result)[0] >= 1,
          f"dry run: {result.returncode} {result.stderr!r}")
    check(read_book(book) == before and os.stat(os.path.join(book, "phone.dat")).st_ino == inode,
          "dry run: phone.dat written")
    check(sorted(os.listdir(book)) == ["phone.dat", "phone.dat.lock"],
          f"dry run: files {os.listdir(book)}")
    none = os.path.join(work, "dry-none")
    result = telvora(binary, none, "import", "--dry-run", sample)
    check(result.returncode == 0 and not os.path.exists(none), "dry run: a directory made")
    # A file that cannot be read: nothing at all, not even from the files that can.
    result = telvora(binary, book, "import", sample, os.path.join(work, "missing.vcf"))
    check(result.returncode == 1 and read_book(book) == before,
          f"unreadable file: {result.returncode} {result.stderr!r}")
    for words in (["import"], ["import", "--frob", sample], ["find"], ["find", "a", "b"]):
        result = telvora(binary, book, *words)
        check(result.returncode == 2 and b"Usage: telvora" in result.stderr,
              f"{words}: {result.returncode} {result.stderr!r}")


def test_in_use(binary, work):
    book = os.path.join(work, "used")
    write_book(book, ENTRIES[:1])
    before = read_book(book)
    with book_locked(book):
        result = telvora(binary, book, "import", os.path.join(FIXTURES, "phone_4_0.vcf"))
        found = telvora(binary, book, "find", ENTRIES[0]["name"])
    check(result.returncode == 1, f"in use: exit {result.returncode}")
    check(re.fullmatch(rb"telvora: the book \S+/phone.dat is in use by (process \d+|another process)\n",
                       result.stderr) is not None, f"in use: message {result.stderr!r}")
    check(read_book(book) == before, "in use: phone.dat written")
    # find only reads: the book as last saved, and a line that says so.
    check(found.returncode == 0 and b"; these are its entries as last saved\n" in found.stderr
          and found.stdout.startswith(ENTRIES[0]["name"].encode() + b"\t"),
          f"find in use: {found.returncode} {found.stderr!r}")


def test_full(binary, work):
    book = os.path.join(work, "full")
    write_book(book, [dict(name="N%03d" % i) for i in range(SLOTS - 1)])
    cards = "".join(f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:{name}\r\nEND:VCARD\r\n"
                    for name in ("Amy", "Bea", "Cy"))
    result = telvora(binary, book, "import", "-", stdin=cards.encode())
    check(result.returncode == 3, f"full: exit {result.returncode}")
    lines = result.stderr.decode().splitlines()
    check(lines == ["telvora import: standard input:5: Bea: not imported: the book is full",
                    "telvora import: standard input:9: Cy: not imported: the book is full",
                    "imported 1, skipped 0, not imported 2"], f"full: report {lines!r}")
    data = read_book(book)
    check(data[1:1 + data[0]] == b"Amy", "full: Amy not sorted first")
    check(data[152 * (SLOTS - 1):][0] != 0, "full: the last slot is free")


if __name__ == "__main__":
    sys.exit(run_tests("import", test_round_trip, test_one_contact_one_entry, test_fixtures,
                       test_dry_run, test_in_use, test_full))
