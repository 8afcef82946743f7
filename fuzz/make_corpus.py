#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/*). Run from anywhere."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

F1, UP, DOWN, LEFT, RIGHT, HOME, END, INS, DEL = (bytes([0x81 + i]) for i in range(9))
ALT_D = bytes([0x8D])
M_UP, M_DOWN, M_LEFT, M_RIGHT, LEFT_BUTTON, RIGHT_BUTTON = (bytes([0x91 + i]) for i in range(6))
HANGUP = b"\x98"


def delay(ms):
    return b"\x97" + bytes([ms // 25])


def header(book=0, entries=5, table=0, help_kind=0, book_mutations=(), help_mutations=(),
           book_cut=0, help_cut=0, faults=0, fail_operation=0, kept=0):
    out = bytes([book, entries, table, help_kind | kept << 2, len(book_mutations),
                 len(help_mutations),
                 book_cut, help_cut, faults, fail_operation])
    for m in book_mutations:
        out += bytes(m)
    for m in help_mutations:
        out += bytes(m)
    return out


def entry_keys(name, home=b"3215551234", work=b""):
    return (name + b"\r1 Main St\r\r\r32801\r" + home + (b"y" + work if work else b"n") +
            b"note\r ")


PROGRAM = {
    "exit_no_save": header() + b"xXN",
    "exit_save": header() + b"xXY",
    "enter_and_save": header(entries=0) + b"xE" + entry_keys(b"Ann Lee", b"\r5551234",
                                                          b"8005550000") + b"XY",
    "enter_two": header(book=2) + b"xE" + entry_keys(b"Zoe") + b"E" + entry_keys(b"Adam") +
                 b"XY",
    "look_up_print": header() + b"xLba\r1\rPy\rXN",
    "update_street": header() + b"xUba\r1\rB" + b"E" + ALT_D + b"2 Oak Ln\rXX\x1b\rXY",
    "delete_one": header() + b"xDco\r1\rYY\rXY",
    "print_all": header(entries=12) + b"xPYYXY",
    "help_everywhere": header() + b"x" + F1 + b" E" + F1 + b" \x1bL" + F1 + b" \rP" + F1 +
                       b" NXN",
    "book_full": header(entries=3, table=1 | (2 << 1)) + b"xE" + b" XY",
    "damaged_lengths": header(book_mutations=[(0, 0, 255), (1, 1, 77), (2, 6, 26)]) +
                       b"xLa\r1\r \r" + b"Ua\r2\rA" + END + b"x\r\x1b\rXY",
    "damaged_help": header(help_kind=3, help_mutations=[(0, 0, 255), (1, 3, 77)]) + b"x" + F1 +
                    b" E" + F1 + b" \x1bXN",
    "no_help": header(help_kind=1) + b"x" + F1 + b" XN",
    "short_book": header(book=3, book_cut=128) + b"xXN",
    "long_book": header(book=4, book_cut=10) + b"xXY",
    "book_directory": header(book=5) + b"xXY",
    "mouse_in_field": header() + b"xE" + b"Ann" + M_LEFT + M_LEFT + M_RIGHT + LEFT_BUTTON +
                      delay(250) + RIGHT_BUTTON + b"\x90\x28\x0d" + M_UP + M_DOWN + b"\x1bXN",
    "ctrl_c_at_field": header() + b"xEAnn\x03",
    "hangup_at_menu": header() + b"x" + HANGUP,
    "printer_fails": header(entries=12, faults=3) + b"xPYYXY",
    "save_fails": header(table=1 | (3 << 1), faults=0x80, fail_operation=8) + b"xE" + entry_keys(b"Bo") +
                  b"XY",
    "title_waits": header() + delay(5000) + b"XN",
    "kept_at_ctrl_c": header() + b"xE" + entry_keys(b"Ann Lee") + b"\x03",
    "kept_at_other_key": header() + b"xE" + entry_keys(b"Bo") + b"X\x1b",
    "restore_and_save": header(kept=1) + b"qYx" + b"XY",
    "restore_declined": header(kept=1) + b"Nx" + b"X\x1b",
    "restore_then_hangup": header(kept=1) + b"y" + delay(500) + HANGUP,
    "restore_damaged": header(kept=2, book_cut=100) + b"xXN",
}

def feed(data):
    """Feed operations for `data`, in chunks of at most 16 bytes."""
    out = b""
    for i in range(0, len(data), 16):
        chunk = data[i:i + 16]
        out += bytes([(len(chunk) - 1) << 2]) + chunk
    return out


ESC_WAIT = b"\x02"

DECODER = {
    "keys": feed(b"\x00\x1b[A\x1b[1;5C\x1bOP\x1b[15~\x1b[Z\x7f") + ESC_WAIT,
    "alt_and_esc": feed(b"\x1ba") + ESC_WAIT + feed(b"\x1b") + ESC_WAIT + feed(b"\x1b") +
                   b"\x01\x10" + feed(b"x") + b"\x03" + feed(b"\x1b\x1b[A\x1bO"),
    "mouse_sgr": feed(b"\x1b[<0;10;5M\x1b[<35;40;13M\x1b[<2;1;1M\x1b[<0;1;1m") + ESC_WAIT,
    "mouse_legacy": feed(b"\x1b[M !!\x1b[M@((\x1b[M#!!") + ESC_WAIT,
    "utf8": feed(b"\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80abc\xc3") + ESC_WAIT,
    "linux_console": feed(b"\x1b[[A\x1b[[E\x1b[25~\x1b[2^\x1b[3$\x1bOa") + ESC_WAIT,
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(data)


write("program", PROGRAM)
write("decoder", DECODER)
