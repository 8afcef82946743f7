#!/usr/bin/env python3
"""telvora sync and the files of its folder, run as the real binary on real folders: a state
file that is a FIFO, a link to /dev/zero or a link to a file outside the folder is refused
with its name, exit 1, nothing written on either side (the outside file unchanged); a card
file that is a link or a FIFO is neither read nor written through, nor is one too large read;
and a sync refused by the book's lock does not make its folder.

Usage: folder_files_test.py TELVORA_BINARY
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interchange"))
from tool_lib import book_locked, check, read_book, run_tests, write_book  # noqa: E402

GUARD = 60  # against a hang, not a measure
ENTRIES = [dict(name="Ann Smith", area="407", exchange="555", line="0100"),
           dict(name="Bob Jones", area="407", exchange="555", line="0101")]


def sync(binary, book, folder):
    try:
        return subprocess.run([binary, "-d", book, "sync", folder], capture_output=True,
                              timeout=GUARD)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess([], None, b"", b"(killed: it did not end)")


def listing(folder):
    """Each name of FOLDER with its kind and, for a link, where it leads."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        out[name] = ("link", os.readlink(path)) if os.path.islink(path) else os.stat(path).st_mode
    return out


def synced_pair(work, name, binary):
    """A book and a folder synced once (the folder has cards and a state)."""
    book, folder = os.path.join(work, name + "-book"), os.path.join(work, name + "-cards")
    write_book(book, ENTRIES)
    first = sync(binary, book, folder)
    check(first.returncode == 0, f"{name}: first sync {first.returncode} {first.stderr!r}")
    return book, folder


def test_hostile_state(binary, work):
    # A valid state file of another folder, which a link would have the sync rewrite.
    _, other = synced_pair(work, "other", binary)
    outside = os.path.join(other, ".telvora-sync")
    with open(outside, "rb") as f:
        outside_bytes = f.read()
    cases = [
        ("fifo", lambda path: os.mkfifo(path), "a FIFO, not a regular file"),
        ("zero", lambda path: os.symlink("/dev/zero", path), "a symbolic link, not a regular file"),
        ("outside", lambda path: os.symlink(outside, path), "a symbolic link, not a regular file"),
        ("directory", lambda path: os.mkdir(path), "a directory, not a regular file"),
    ]
    for name, make, kind in cases:
        book, folder = synced_pair(work, name, binary)
        state = os.path.join(folder, ".telvora-sync")
        os.unlink(state)
        make(state)
        # A change on each side, which a sync would carry over.
        write_book(book, ENTRIES + [dict(name="Cy New", area="407", exchange="555", line="0102")])
        shutil.copy(os.path.join(other, sorted(n for n in os.listdir(other)
                                               if n.endswith(".vcf"))[0]),
                    os.path.join(folder, "copied.vcf"))
        book_before, folder_before = read_book(book), listing(folder)
        result = sync(binary, book, folder)
        check(result.returncode == 1, f"{name}: exit {result.returncode} {result.stderr!r}")
        check(result.stderr == f"telvora: cannot read the sync state {state}: {kind}; nothing "
              "was changed\n".encode(), f"{name}: report {result.stderr!r}")
        check(read_book(book) == book_before, f"{name}: the book written")
        check(listing(folder) == folder_before, f"{name}: the folder changed {listing(folder)}")
        with open(outside, "rb") as f:
            check(f.read() == outside_bytes, f"{name}: the file outside the folder written")


def test_hostile_cards(binary, work):
    book, folder = synced_pair(work, "cards", binary)
    outside = os.path.join(work, "outside.vcf")
    with open(outside, "w") as f:
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Smith\r\nUID:x\r\nEND:VCARD\r\n")
    with open(outside, "rb") as f:
        outside_bytes = f.read()
    # Ann's card becomes a link out of the folder, a FIFO and a file of 17 MB stand beside it.
    cards = sorted(n for n in os.listdir(folder) if n.endswith(".vcf"))
    ann = next(n for n in cards if b"Ann Smith" in open(os.path.join(folder, n), "rb").read())
    os.unlink(os.path.join(folder, ann))
    os.symlink(outside, os.path.join(folder, ann))
    os.mkfifo(os.path.join(folder, "fifo.vcf"))
    with open(os.path.join(folder, "large.vcf"), "wb") as f:
        f.truncate(17 * 1000 * 1000)
    write_book(book, [dict(ENTRIES[0], city="Tampa"), ENTRIES[1]])  # Ann changed in the book
    result = sync(binary, book, folder)
    report = result.stderr.decode("utf-8", "replace")
    check(result.returncode in (0, 1) and "killed" not in report, f"cards: {report!r}")
    check("large.vcf: cannot be read: larger than 16 MiB" in report, f"cards: report {report!r}")
    with open(outside, "rb") as f:
        check(f.read() == outside_bytes, "cards: the file behind a link in the folder written")
    check(os.readlink(os.path.join(folder, ann)) == outside, "cards: the link replaced")


def test_lock_refuses(binary, work):
    book = os.path.join(work, "locked-book")
    write_book(book, ENTRIES)
    folder = os.path.join(work, "locked-cards")
    with book_locked(book):
        result = sync(binary, book, folder)
    check(result.returncode == 1 and b"is in use" in result.stderr,
          f"locked: {result.returncode} {result.stderr!r}")
    check(not os.path.exists(folder), "locked: the folder was made")


if __name__ == "__main__":
    sys.exit(run_tests("folder_files", test_hostile_state, test_hostile_cards, test_lock_refuses))
