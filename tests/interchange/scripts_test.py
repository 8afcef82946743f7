#!/usr/bin/env python3
"""Names in any script, on the real binary: an import of cards in many scripts stores each
name romanised and reports it; names of one length stay apart; where ICU cannot be loaded
(a libicu without its calls first on the library path) iconv's transliteration is used and
said once; find folds every letter of the code page and finds a caller's number whatever
its punctuation; and the full-screen program neither links ICU nor loads it.

Usage: scripts_test.py TELVORA_BINARY NO_ICU_DIR
"""
import os
import subprocess
import sys
import tempfile

from tool_lib import book_entries, check, finish, read_book, telvora, write_book

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "bench"))
import pty_terminal as pt  # noqa: E402

# Each card's name, the book's form of it and the report's words for it.
NAMES = [
    ("王小明", "Wang Xiao Ming", 'name romanised to "Wang Xiao Ming"'),
    ("李小红", "Li Xiao Hong", 'name romanised to "Li Xiao Hong"'),
    ("Иван Петров", "Ivan Petrov", 'name romanised to "Ivan Petrov"'),
    ("Олег Попов!", "Oleg Popov!", 'name romanised to "Oleg Popov!"'),
    ("Αλέξανδρος Παπαδόπουλος", "Alexandros Papadopoulos",
     'name romanised to "Alexandros Papadopoulos"'),
    ("김민준", "Gimminjun", 'name romanised to "Gimminjun"'),
    ("Łódź", "Lódz", 'name converted to "Lódz"'),
    ("Nguyễn Văn An", "Nguyen Van An", 'name converted to "Nguyen Van An"'),
]


def cards(names):
    return "".join(f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:{name}\r\nTEL;TYPE=HOME:+1 407 555 01{n:02}"
                   f"\r\nEND:VCARD\r\n" for n, name in enumerate(names)).encode()


def report_lines(result):
    return result.stderr.decode("utf-8", "replace").splitlines()


def test_import_romanises(binary, work):
    book = os.path.join(work, "romanised")
    result = telvora(binary, book, "import", "-", stdin=cards([n for n, _, _ in NAMES]))
    check(result.returncode == 0, f"import exit {result.returncode}: {result.stderr!r}")
    lines = report_lines(result)
    for n, (written, stored, report) in enumerate(NAMES):
        check(f"telvora import: standard input:{1 + 5 * n}: {written}: {report}" in lines,
              f"no report {report!r} in {lines!r}")
    names = sorted(entry["name"] for entry in book_entries(read_book(book)))
    check(names == sorted(stored for _, stored, _ in NAMES), f"book names {names!r}")
    found = telvora(binary, book, "find", "王")  # the text sought is romanised the same way
    check(found.stdout.decode().startswith("Wang Xiao Ming\t"), f"find 王: {found.stdout!r}")


def test_without_icu(binary, work, no_icu_dir):
    book = os.path.join(work, "iconv")
    environment = dict(os.environ, LD_LIBRARY_PATH=no_icu_dir)
    result = subprocess.run([binary, "-d", book, "import", "-"], input=cards(["王小明", "Иван"]),
                            capture_output=True, env=environment, timeout=60)
    check(result.returncode == 0, f"import without ICU exit {result.returncode}")
    lines = report_lines(result)
    said = [line for line in lines if "not romanised, only transliterated by iconv" in line]
    check(len(said) == 1, f"the lack of ICU not said once: {lines!r}")
    check(said and "lacks utrans_openU" in said[0], f"no reason given: {said!r}")
    names = sorted(entry["name"] for entry in book_entries(read_book(book)))
    check(names == ["???", "????"], f"iconv's names {names!r}")


def test_find(binary, work):
    book = os.path.join(work, "find")
    write_book(book, [
        dict(name="Müller, Hans", city="Köln", area="407", exchange="555", line="0100"),
        dict(name="Æble, Åse", work_area="514", work_exchange="555", work_line="0199"),
        dict(name="Muller, Ann", notes="MÜNCHEN office"),
    ])
    cases = [
        (["MÜLLER"], ["Müller, Hans"]),
        (["müller"], ["Müller, Hans"]),
        (["æBLE, å"], ["Æble, Åse"]),
        (["--number", "+1 (407) 555-0100"], ["Müller, Hans"]),
        (["--number", "407.555.0100"], ["Müller, Hans"]),
        (["--number", "555 0199"], ["Æble, Åse"]),
        (["--number", "(407) 555-0101"], []),
        (["--any", "münchen"], ["Muller, Ann"]),
        (["--any", "KÖLN"], ["Müller, Hans"]),
    ]
    for words, names in cases:
        result = telvora(binary, book, "find", *words)
        found = [line.split("\t")[0] for line in result.stdout.decode().splitlines()]
        check(found == names and result.returncode == (0 if names else 1),
              f"find {words}: {found!r}, exit {result.returncode}")


def test_screen_program_leaves_icu_out(binary, work):
    linked = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    check("libicu" not in linked, f"the program links ICU:\n{linked}")
    directory = os.path.join(work, "screen")
    os.makedirs(directory)
    pt.write_book(os.path.join(directory, "phone.dat"), pt.BOOK)
    session = pt.Session(binary, directory, pt.environment("xterm-256color", True, directory),
                         terminal=pt.Terminal(utf8=True))
    session.step(b"", 200)
    session.step(b" ", 200)  # the main menu
    with open(f"/proc/{session.pid}/maps") as maps:
        mapped = maps.read()
    check("libicu" not in mapped, "the full-screen program loaded ICU")
    session.step(b"X", 200)
    session.step(b"N", 200)
    status = session.finish()
    check(status == 0, f"the full-screen program's exit {status}")
    print(f"full-screen program: peak resident {session.peak_kib} KiB (for the record)")


def main():
    binary, no_icu_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="telvora-scripts-") as work:
        test_import_romanises(binary, work)
        test_without_icu(binary, work, no_icu_dir)
        test_find(binary, work)
        test_screen_program_leaves_icu_out(binary, work)
    return finish("scripts_test")


if __name__ == "__main__":
    sys.exit(main())
