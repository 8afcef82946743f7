#!/usr/bin/env python3
"""telvora import on input it must not take, run as the real binary on real files: a device,
a FIFO, a directory, a 100 MB file, an endless standard input, too many cards, one card too
long. Each is refused with one line naming the file and the limit, exit 1 (never an abort),
the book as it was; the FIFO is not waited on. Within the limits, a file read in many chunks
gives every card, and its peak memory stays that of a small file.

Usage: import_limits_test.py TELVORA_BINARY [--sanitized]
"""
import os
import subprocess
import sys
import tempfile

from tool_lib import check, finish, read_book, write_book

# A guard against a hang, not a measure: a refusal comes at once.
GUARD = 60
BOOK_ENTRY = dict(name="Ann Book", area="407", exchange="555", line="0100")


def card(i, note=""):
    more = f"NOTE:{note}\r\n" if note else ""
    return (f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person {i:06d}\r\n"
            f"TEL;TYPE=HOME:(407) 555-{i % 10000:04d}\r\n{more}END:VCARD\r\n")


def run(binary, book, *words, stdin=subprocess.DEVNULL):
    """The import's exit code and standard error (None and a note where it did not end)."""
    process = subprocess.Popen([binary, "-d", book, "import", *words], stdin=stdin,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        _, err = process.communicate(timeout=GUARD)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return None, b"(killed: it did not end)"
    return process.returncode, err


def run_measured(binary, book, path):
    """exit code, standard error and peak RSS in KiB of one import of PATH."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 0)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execv(binary, [binary, "-d", book, "import", path])
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


def refused(binary, work, name, words, want, stdin=subprocess.DEVNULL):
    """WORDS refused: exit 1, WANT in the report, the last line "nothing imported", the
    book's bytes and inode as they were."""
    book = os.path.join(work, "book-" + name)
    write_book(book, [BOOK_ENTRY])
    before, inode = read_book(book), os.stat(os.path.join(book, "phone.dat")).st_ino
    code, err = run(binary, book, *words, stdin=stdin)
    text = err.decode("utf-8", "replace")
    check(code == 1, f"{name}: exit {code} (134 is an abort) {text[-300:]!r}")
    check(want in text, f"{name}: no {want!r} in {text[-300:]!r}")
    check(text.endswith("telvora import: nothing imported\n"), f"{name}: last line {text[-200:]!r}")
    check(read_book(book) == before and
          os.stat(os.path.join(book, "phone.dat")).st_ino == inode, f"{name}: the book written")
    check(sorted(os.listdir(book)) in (["phone.dat"], ["phone.dat", "phone.dat.lock"]),
          f"{name}: files left {os.listdir(book)}")


def test_refused(binary, work):
    fifo = os.path.join(work, "cards.fifo")
    os.mkfifo(fifo)
    huge = os.path.join(work, "huge.vcf")  # 100 MB of cards, made sparse: no need to fill it
    with open(huge, "wb") as f:
        f.write(card(1).encode())
        f.truncate(100 * 1000 * 1000)
    many = os.path.join(work, "many.vcf")
    with open(many, "w") as f:
        f.write("".join(card(i) for i in range(100001)))
    many_rows = os.path.join(work, "many.csv")
    with open(many_rows, "w") as f:
        f.write("name,home_phone\n" + "".join(f"P{i},555-0100\n" for i in range(100001)))
    long_card = os.path.join(work, "long.vcf")
    with open(long_card, "w") as f:
        # Five lines of a first card, then one of 5 MB in lines of 1 kB, then a third.
        many_lines = "".join("X-PART:" + "x" * 1000 + "\r\n" for _ in range(5000))
        f.write(card(1) + card(2).replace("END:VCARD", many_lines + "END:VCARD") + card(3))
    # The same limits in UTF-16: of rows, and of the text of a line.
    many_utf16 = os.path.join(work, "many16.csv")
    with open(many_utf16, "wb") as f:
        f.write(("\ufeffname,home_phone\n" + "".join(f"P{i},555-0100\n" for i in range(100001)))
                .encode("utf-16-le"))
    long_utf16 = os.path.join(work, "long16.csv")
    with open(long_utf16, "wb") as f:
        f.write(("\ufeffname,notes\nA,x\nB,\"" + "n" * (5 << 20) + "\"\n").encode("utf-16-be"))
    ok = os.path.join(work, "ok.vcf")
    with open(ok, "w") as f:
        f.write(card(7))
    cases = [
        ("device", ["/dev/zero"], "cannot read /dev/zero: a device, not a regular file"),
        ("fifo", [fifo], f"cannot read {fifo}: a FIFO, not a regular file"),
        ("directory", [work], f"cannot read {work}: a directory, not a regular file"),
        ("huge", [huge], f"cannot read {huge}: larger than 64 MiB"),
        # A file that can be read beside one that cannot: nothing at all.
        ("huge-second", [ok, huge], f"cannot read {huge}: larger than 64 MiB"),
        ("many", [many], f"{many}: more than 100000 cards (the most an import takes"),
        ("many-rows", [many_rows], f"{many_rows}: more than 100000 rows"),
        ("long-card", [ok, long_card], f"{long_card}:6: a card of more than 4 MiB"),
        ("many-rows-utf16", [many_utf16], f"{many_utf16}: more than 100000 rows"),
        ("long-row-utf16", [long_utf16], f"{long_utf16}:3: a line of more than 4 MiB"),
    ]
    for name, words, want in cases:
        refused(binary, work, name, words, want)
    # Standard input is read whatever it is, but no further than the limits.
    with open("/dev/zero", "rb") as zero:
        refused(binary, work, "stdin-zero", ["-"], "standard input:1: a line of more than 4 MiB",
                stdin=zero)
    # 70 MB of lines under a header of no known column: the size is what stops it.
    lines = os.path.join(work, "lines")
    with open(lines, "wb") as f:
        f.write(b"junk\n" + (b"x" * 1000 * 1000 + b"\n") * 70)
    with open(lines, "rb") as piped:
        refused(binary, work, "stdin-size", ["-"], "cannot read standard input: larger than 64 MiB",
                stdin=piped)


def test_read_in_chunks(binary, work, sanitized):
    # 999 cards, and as CSV with CRLF: many chunks of 64 KiB, cards and rows split across them.
    cards = os.path.join(work, "999.vcf")
    with open(cards, "w", newline="") as f:
        f.write("\ufeff" + "".join(card(i, "n" * (i % 300)) for i in range(999)))
    rows = os.path.join(work, "999.csv")
    with open(rows, "w", newline="") as f:
        f.write("name,home_phone,notes\r\n" + "".join(
            f'"Person {i:06d}",(407) 555-{i:04d},"{"line one" + chr(13) + chr(10) + "m" * (i % 200)}"\r\n'
            for i in range(999)))
    for path in (cards, rows):
        book = os.path.join(work, "chunks-" + os.path.basename(path))
        code, err = run(binary, book, path)
        lines = err.decode("utf-8", "replace").splitlines()
        check(code == 0 and lines[-1:] == ["imported 999, skipped 0, not imported 0"],
              f"{path}: {code} {lines[-3:]!r}")
        names = sorted(e[1:1 + e[0]] for e in (read_book(book)[i:i + 152]
                                                for i in range(0, 999 * 152, 152)))
        check(names == sorted(b"Person %06d" % i for i in range(999)),
              f"{path}: the book does not hold every card")
    # Peak memory: a 60 MiB file of 100000 cards against 999 cards; before, it grew with the
    # file (several times its size). Sanitizers keep freed memory aside, so they are spared.
    if sanitized:
        return
    big = os.path.join(work, "big.vcf")
    with open(big, "w") as f:
        f.write("".join(card(i, "x" * 537) for i in range(100000)))
    small_code, small_peak = run_measured(binary, os.path.join(work, "peak-small"), cards)
    big_code, big_peak = run_measured(binary, os.path.join(work, "peak-big"), big)
    check(small_code == 0 and big_code == 3, f"peak: exits {small_code} {big_code}")
    check(big_peak < small_peak + 16 * 1024,
          f"peak memory of a 60 MiB import {big_peak} KiB, of 999 cards {small_peak} KiB")


def main():
    binary = os.path.abspath(sys.argv[1])
    sanitized = "--sanitized" in sys.argv[2:]
    with tempfile.TemporaryDirectory() as work:
        test_refused(binary, work)
        test_read_in_chunks(binary, work, sanitized)
    return finish("import_limits")


if __name__ == "__main__":
    sys.exit(main())
