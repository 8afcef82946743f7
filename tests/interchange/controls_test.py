#!/usr/bin/env python3
"""Hostile names and file names on the real binary: what import, sync and find print, the
start-up refusals, the lock's message and the help's paths never carry a control character
(C0, DEL, C1, raw or as UTF-8) or a byte that is not UTF-8 to the terminal; they show it as
a visible escape such as \\x1b, byte for byte as expected.

Usage: controls_test.py TELVORA_BINARY
"""
import os
import subprocess
import sys

from tool_lib import book_locked, check, run_tests, telvora, write_book

CRLF = "\r\n"


def card(*lines):
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\n" + CRLF.join(lines) + "\r\nEND:VCARD\r\n").encode()


def controls_in(data, tabs=False):
    """The control characters and broken UTF-8 in DATA, one line end after each line allowed
    (and tabs where TABS): a list of what was found, empty when none."""
    found = []
    for number, line in enumerate(data.split(b"\n")):
        try:
            text = line.decode("utf-8")
        except UnicodeDecodeError as error:
            found.append(f"line {number}: not UTF-8 ({error})")
            continue
        for ch in text:
            if (ord(ch) < 32 and not (tabs and ch == "\t")) or 0x7F <= ord(ch) <= 0x9F:
                found.append(f"line {number}: U+{ord(ch):04X}")
    return found


def check_clean(result, what, tabs=False):
    for stream, data in (("standard error", result.stderr), ("standard output", result.stdout)):
        found = controls_in(data, tabs and stream == "standard output")
        check(not found, f"{what}: {stream} holds {found}: {data!r}")


def test_import(binary, work):
    book = os.path.join(work, "import-book")
    vcards = os.path.join(work, "evil.vcf")
    with open(vcards, "wb") as out:
        out.write(card("FN:Evil\x1b[2J\x1b]0;PWNED\x07Name", "TEL;TYPE=HOME:4075550100"))
        out.write(card("FN:Line\\nFeed\u009b2J"))  # an escaped line feed; CSI as UTF-8
    csv = os.path.join(work, "evil.csv")
    with open(csv, "wb") as out:
        # UTF-8 from its first byte past ASCII (the header's), so the raw bytes are not text.
        out.write(b'Name,Home Phone,Caf\xc3\xa9\r\n"Csv\x1b[31mRed\r\nx",4075550111\r\n'
                  b'Raw\x9b\xff,\r\n')
    result = telvora(binary, book, "import", vcards, csv)
    check(result.returncode == 0, f"import: exit {result.returncode}: {result.stderr!r}")
    check_clean(result, "import")
    check(result.stderr == (
        b'telvora import: ' + vcards.encode() + b':1: Evil\\x1b[2J\\x1b]0;PWNED\\x07Name: '
        b'name converted to "Evil [2J ]0;PWNED Name"\n'
        b'telvora import: ' + vcards.encode() + b':6: Line\\x0aFeed\\xc2\\x9b2J: '
        b'name converted to "Line Feed?2J" (no code page 437 form: \\xc2\\x9b)\n'
        b'telvora import: ' + csv.encode() + b': columns ignored: Caf\xc3\xa9\n'
        b'telvora import: ' + csv.encode() + b':2: Csv\\x1b[31mRed\\x0d\\x0ax: '
        b'name converted to "Csv [31mRed x"\n'
        b"telvora import: " + csv.encode() + b":4: bytes that are not UTF-8 replaced by U+FFFD\n"
        b'telvora import: ' + csv.encode() + b':4: Raw\xef\xbf\xbd\xef\xbf\xbd: '
        b'name converted to "Raw??" (no code page 437 form: \xef\xbf\xbd)\n'
        b"imported 4, skipped 0, not imported 0\n"), f"import: report {result.stderr!r}")
    # Again: every one is skipped, named the same way.
    again = telvora(binary, book, "import", "--dry-run", vcards)
    check_clean(again, "import again")
    check(b"Evil\\x1b[2J\\x1b]0;PWNED\\x07Name: skipped" in again.stderr,
          f"import again: {again.stderr!r}")
    # A file name and an option of escapes.
    missing = os.path.join(work, "no\x1b[2Jfile\x07")
    result = telvora(binary, book, "import", missing)
    check_clean(result, "a missing file")
    check(result.stderr == b"telvora import: cannot read " + os.path.join(work, "").encode() +
          b"no\\x1b[2Jfile\\x07: No such file or directory\ntelvora import: nothing imported\n",
          f"a missing file: {result.stderr!r}")
    result = telvora(binary, book, "import", "--x\x1b[2J")
    check_clean(result, "an unknown option")
    check(result.returncode == 2 and
          result.stderr.startswith(b"telvora import: unknown option --x\\x1b[2J\nUsage:"),
          f"an unknown option: {result.stderr!r}")


def test_sync(binary, work):
    book = os.path.join(work, "sync-book")
    folder = os.path.join(work, "folder")
    os.makedirs(folder)
    names = {b"esc\x1b[2J.vcf": card("UID:one", "FN:Folder Bob"),
             "c1\u009bx.vcf".encode(): card("UID:two", "FN:Bad\x07Bell"),
             b"raw\x9b\xff.vcf": b"no card"}
    for name, data in names.items():
        path = os.fsencode(os.path.join(folder, "")) + name
        with open(path, "wb") as out:
            out.write(data)
    result = telvora(binary, book, "sync", folder)
    check(result.returncode == 0, f"sync: exit {result.returncode}: {result.stderr!r}")
    check_clean(result, "sync")
    lines = result.stderr.split(b"\n")
    for wanted in (b'book: added "Folder Bob" from esc\\x1b[2J.vcf',
                   b'book: added "Bad Bell" from c1\\xc2\\x9bx.vcf',
                   b"not synced: raw\\x9b\\xff.vcf: no card in it"):
        check(wanted in lines, f"sync: no line {wanted!r} in {result.stderr!r}")
    result = telvora(binary, book, "sync", os.path.join(work, "not\x1b[2Ja dir\x07"))
    check_clean(result, "sync of a bad folder")
    file_there = os.path.join(work, "file\x1b]0;x\x07")
    open(file_there, "wb").close()
    result = telvora(binary, book, "sync", file_there)
    check_clean(result, "sync with a file")
    check(b"file\\x1b]0;x\\x07: not a directory" in result.stderr, f"sync with a file: {result.stderr!r}")


def test_find(binary, work):
    book = os.path.join(work, "find-book")
    # Written straight into phone.dat: bytes below 32 are code page 437 glyphs.
    write_book(book, [dict(name="Ann\rSmith\n", city="Or\x07lando\x1b", area="4\t7",
                           exchange="555", line="0100"),
                      dict(name="Tab\tSmith\x7f", city="\x0b\x0c")])
    result = telvora(binary, book, "find", "smith")
    check(result.returncode == 0, f"find: exit {result.returncode}")
    check_clean(result, "find", tabs=True)
    check(result.stdout == ("Ann\u266aSmith\u25d9\t(4\u25cb7) 555-0100\t\tOr\u2022lando\u2190\n"
                            "Tab\u25cbSmith\u2302\t\t\t\u2642\u2640\n").encode(),
          f"find: {result.stdout!r}")
    for form in ("vcard", "csv"):
        result = telvora(binary, book, "find", "smith", "--format", form)
        check(result.returncode == 0, f"find {form}: exit {result.returncode}")
        found = controls_in(result.stdout.replace(b"\r\n", b"\n"))
        check(not found and b"\r" not in result.stdout.replace(b"\r\n", b""),
              f"find {form}: {found} in {result.stdout!r}")
        check("Ann\u266aSmith\u25d9".encode() in result.stdout, f"find {form}: {result.stdout!r}")


def test_start(binary, work):
    result = subprocess.run([binary, "--bo\x1b[2J"], capture_output=True, timeout=60)
    check_clean(result, "an unknown option")
    check(result.stderr.startswith(b"telvora: unknown option --bo\\x1b[2J\n"),
          f"an unknown option: {result.stderr!r}")
    # A book's directory that cannot be made, and one whose book is in use.
    result = subprocess.run([binary, "-d", "/proc/no\x1b[2J/book"], capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    check_clean(result, "a directory that cannot be made")
    check(result.returncode == 1 and b"/proc/no\\x1b[2J" in result.stderr,
          f"a directory that cannot be made: {result.returncode} {result.stderr!r}")
    book = os.path.join(work, "in use\x1b[2J\x07")
    os.makedirs(book)
    with book_locked(book):
        program = subprocess.run([binary, "-d", book], capture_output=True,
                                 stdin=subprocess.DEVNULL, timeout=60)
        tool = telvora(binary, book, "find", "x")
    # The program is refused; find reads the book as last saved (none: no match) and says so.
    for what, result, said in (("the program", program, b" is in use by "),
                               ("find", tool, b" is open in ")):
        check_clean(result, f"{what} on a book in use")
        check(result.returncode == 1 and
              b"in use\\x1b[2J\\x07/phone.dat" + said in result.stderr,
              f"{what} on a book in use: {result.returncode} {result.stderr!r}")
    env = dict(os.environ, TELVORA_BOOK_DIR=os.path.join(work, "env\x1b[2J\u0085"))
    result = subprocess.run([binary, "--help"], capture_output=True, env=env, timeout=60)
    check_clean(result, "--help")
    check(b"The book's directory: " + os.path.join(work, "").encode() + b"env\\x1b[2J\\xc2\\x85\n"
          in result.stdout, "--help: the book's directory is not named with escapes")


if __name__ == "__main__":
    sys.exit(run_tests("controls", test_import, test_sync, test_find, test_start))
