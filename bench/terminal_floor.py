#!/usr/bin/python3
"""How close the program's output comes to the terminal floor, and whether the terminal
shows exactly what the program meant.

A fixed key sequence (title, menu, a Look-up with its match list and card, the help screen,
an Enter with every prompt, Print's question, Exit) runs through a pty of 80 x 25 on a fresh
book of a few entries. Each step's bytes are fed, in order, into one pyte screen; the cells
whose character, colours or attributes differ from before the step are the step's changed
cells (of a blank, a space that is not underlined, only the colour it shows counts). Their
floor, walked in row-major order:
  - each changed cell's character: its UTF-8 bytes in a UTF-8 run, 1 byte otherwise;
  - 3 bytes for each jump: a changed cell that is not where the terminal's cursor stands,
    which is, for the first changed cell of a step, the cursor as the step found it, and
    after a written cell the cell to its right (after column 80, column 1 of the next row);
  - 4 bytes for each change of colours: a changed cell whose colours and attributes differ
    from the last written cell's, the first one of a step compared with the terminal's
    current colours and attributes as the step found them. A blank needs only the colour it
    shows; one written after a change of colours leaves colours that suit the next cell
    best (any with that background), so the floor does not hang on a writer's choice.
Switching the line-drawing set, moving or hiding the cursor and other modes are not part of
the floor.

The exact picture: the same steps run on a host of telvora_floor_model's (the program
itself, its screen model drawn through the program's own cell look); after every step the
emulator's cells (characters, colours and attributes) and cursor must equal it. The first
difference fails the run (exit 1), naming the step and the cell. After the program's end
nothing is compared, and the last step counts its bytes but no cells: the terminal is the
user's again. A terminal that cannot hide the cursor (no civis) is not asked to.

The emulator answers the program's questions (where the cursor is) as it reads, as a real
terminal does; with --no-rep it ignores REP (CSI n b), as rxvt-unicode does, and the
screen must still be exact. A terminal with 256 colours runs twice: in the PC's own colours
(the default, the palette's nearest) and in the terminal's sixteen (--colours terminal).

Usage: terminal_floor.py [--binary PATH] [--model PATH] [--help-file PATH] [--quiet-ms N]
                         [--show] [--no-rep] [TERM ...]
TERM defaults to xterm-256color tmux-256color screen linux vt100; vt100 runs with LANG=C
(single bytes, the line-drawing set), the others with C.UTF-8.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_terminal as pt  # noqa: E402

DEFAULT_TERMS = ["xterm-256color", "tmux-256color", "screen", "linux", "vt100"]
PLAIN_TERMS = {"vt100"}  # run under LANG=C
LATE_MS = 1000  # how long a step that does not yet show what it should may still take

# (what the step shows, the keys sent)
STEPS = [
    ("title", b""),
    ("main menu", b" "),
    ("Look-up: name window", b"L"),
    ("type S", b"S"),
    ("type m", b"m"),
    ("type i", b"i"),
    ("match list", b"\r"),
    ("type 5", b"5"),
    ("card", b"\r"),
    ("name window again", b" "),
    ("main menu after Look-up", b"\r"),
    ("help screen", b"\x1bOP"),
    ("help closed: main menu", b"q"),
    ("Enter: name prompt", b"E"),
    ("type the name", b"Carter"),
    ("address prompt", b"\r"),
    ("type the address", b"7 Pine Rd"),
    ("city prompt", b"\r"),
    ("type the city", b"Tampa"),
    ("state prompt", b"\r"),
    ("type the state", b"FL"),
    ("zip prompt", b"\r"),
    ("type the zip", b"33601"),
    ("phone prompt", b"\r"),
    ("home digits: work phone question", b"8135550142"),
    ("work phone prompt", b"Y"),
    ("work digits: note prompt", b"8135550199"),
    ("type the note", b"neighbour"),
    ("press any key", b"\r"),
    ("main menu after Enter", b" "),
    ("Print's question", b"P"),
    ("main menu after Print", b"N"),
    ("Exit: title and save question", b"X"),
    ("end", b"N"),
]


ANY = "any"  # a pen that is known only by the background it shows


def floor_of(before, after, cursor, pen, utf8):
    """(changed cells, floor bytes) of one step; `cursor` (row, column) and `pen` (the
    colours and attributes of cell_key without the character) as the step found them."""
    changed = floor = 0
    position = cursor
    for row in range(pt.ROWS):
        for column in range(pt.COLUMNS):
            cell = after[row][column]
            if pt.shown(cell) == pt.shown(before[row][column]):
                continue
            changed += 1
            floor += len(cell[0].encode("utf-8")) if utf8 else 1
            if (row, column) != position:
                floor += 3
            background = pt.visible_background(cell)
            if pen[0] == ANY:  # after a blank: any colours with that background
                fits = pen[1] == background
            elif pt.is_blank(cell):
                fits = pt.visible_background((" ",) + pen) == background
            else:
                fits = cell[1:] == pen
            if not fits:
                floor += 4
            if pt.is_blank(cell):
                if not fits:
                    pen = (ANY, background)
            elif not fits or pen[0] == ANY:
                pen = cell[1:]
            position = (row, column + 1) if column + 1 < pt.COLUMNS else (row + 1, 0)
    return changed, floor


def terminal_state(screen):
    """The cursor where the next character goes (a pending wrap resolved) and the pen."""
    row, column = screen.cursor.y, screen.cursor.x
    if column >= pt.COLUMNS:
        row, column = row + 1, 0
    return (row, column), pt.cell_key(screen.cursor.attrs)[1:]


def expected_colour(colour):
    """A colour of the model tool's picture (-1, a palette number, or DIRECT + 0xRRGGBB) as
    the ANSI number pt.colour_number makes of pyte's."""
    if colour >= DIRECT:
        return pt.colour_number(f"{colour - DIRECT:06x}")
    if colour >= 0:
        return pt.colour_number(pt.pyte.graphics.FG_BG_256[colour])
    return colour


DIRECT = 1 << 24


def expected_cell(cell):
    """A cell of the model tool's picture as pyte would hold it."""
    codepoint, fg, bg, flags = cell
    ch = chr(codepoint)
    if flags & 8:
        ch = ch.translate(pyte_vt100())
    return (ch, expected_colour(fg), expected_colour(bg), bool(flags & 1), False,
            bool(flags & 4), False, bool(flags & 2))


def pyte_vt100():
    return pt.pyte.charsets.VT100_MAP


def describe(key):
    ch, fg, bg, bold, italics, underline, strike, reverse = key
    flags = [name for name, on in (("bold", bold), ("italics", italics),
                                   ("underline", underline), ("strikethrough", strike),
                                   ("reverse", reverse)) if on]
    return f"{ch!r} fg {fg} bg {bg}" + (" " + "+".join(flags) if flags else "")


def first_difference(screen, picture, can_hide):
    """None, or a description of the first cell (or the cursor) that differs. A terminal
    that cannot hide the cursor (no civis) shows it wherever it was left."""
    cells = pt.snapshot(screen)
    for row in range(pt.ROWS):
        for column in range(pt.COLUMNS):
            wanted = expected_cell(picture["cells"][row * pt.COLUMNS + column])
            if pt.shown(cells[row][column]) != pt.shown(wanted):
                return (f"row {row + 1} column {column + 1}: shows {describe(cells[row][column])},"
                        f" the program meant {describe(wanted)}")
    visible, row, column = picture["cursor"]
    if visible:
        if screen.cursor.hidden:
            return "the cursor is hidden, the program shows it"
        if (screen.cursor.y, screen.cursor.x) != (row, column):
            return (f"the cursor is at row {screen.cursor.y + 1} column {screen.cursor.x + 1},"
                    f" the program has it at row {row + 1} column {column + 1}")
    elif can_hide and not screen.cursor.hidden:
        return "the cursor is shown, the program hides it"
    return None


def model_pictures(model, directory, help_file, quiet_ms, forms, env):
    colours, characters, acsc = forms
    keys = "".join(keys.hex() + "\n" for _, keys in STEPS)
    result = subprocess.run([model, directory, help_file, str(quiet_ms), colours, characters,
                             acsc], input=keys, capture_output=True, text=True, env=env,
                            timeout=120)
    pictures = [json.loads(line) for line in result.stdout.splitlines()]
    if result.returncode != 0 or len(pictures) != len(STEPS):
        sys.exit(f"telvora_floor_model failed ({result.returncode}, {len(pictures)} of "
                 f"{len(STEPS)} steps): {result.stderr.strip()}")
    return pictures


def visible(data):
    return "".join("\\e" if b == 27 else f"\\x{b:02x}" if b < 32 or b >= 127 else chr(b)
                   for b in data)


def run_term(term, colours, args):
    """Runs the sequence on `term` in `colours` (pc or terminal): the rows of the table, and
    the errors found."""
    utf8 = term not in PLAIN_TERMS
    work = tempfile.mkdtemp(prefix="telvora-floor-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = pt.environment(term, utf8, home)
        env["TELVORA_COLOURS"] = colours
        forms = pt.forms_of(term, utf8, env)
        # The model and the real run each get the same fresh book.
        for name in ("model", "book"):
            os.mkdir(os.path.join(work, name))
            pt.write_book(os.path.join(work, name, "phone.dat"), pt.BOOK)
        pictures = model_pictures(args.model, os.path.join(work, "model"), args.help_file,
                                  args.quiet_ms, forms, env)
        terminal = pt.Terminal(utf8, pt.has_flag(term, "bce"), rep=not args.no_rep)
        can_hide = pt.has_string(term, "civis")
        session = pt.Session(args.binary, os.path.join(work, "book"), env, terminal=terminal)
        rows, errors = [], []
        for (label, keys), picture in zip(STEPS, pictures):
            before = pt.snapshot(terminal.screen)
            cursor, pen = terminal_state(terminal.screen)
            data = session.step(keys, args.quiet_ms)
            # A step whose output paused longer than the quiet time (a busy machine) gets
            # a last chance to finish before it is judged.
            while (not session.ended and not picture["ended"]
                   and first_difference(terminal.screen, picture, can_hide)):
                late = session.step(b"", LATE_MS)
                if not late:
                    break
                data += late
            changed, floor = floor_of(before, pt.snapshot(terminal.screen), cursor, pen, utf8)
            if session.ended:
                changed = floor = 0  # the terminal is the user's again: only the bytes count
            rows.append((label, len(data), changed, floor))
            if args.show:
                print(f"    {label}: {visible(data)}")
            if picture["ended"] != session.ended:
                errors.append(f"step '{label}': the program "
                              + ("has ended" if session.ended else "is still running")
                              + ", which it " + ("should not" if session.ended else "should"))
                break
            if not picture["ended"]:
                difference = first_difference(terminal.screen, picture, can_hide)
                if difference:
                    errors.append(f"step '{label}': {difference}")
                    break
        status = session.finish(0 if errors else 10)  # after a difference: ended at once
        if not errors and status != 0:
            errors.append(f"the program's exit code was {status}")
        return rows, errors, session.peak_kib, forms
    finally:
        shutil.rmtree(work, ignore_errors=True)


def ratio(data, floor):
    return f"{data / floor:6.2f}" if floor else "     -"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(root, "build/bench/bin/telvora"))
    parser.add_argument("--model", help="telvora_floor_model (default: beside the binary's "
                        "build, bench/telvora_floor_model)")
    parser.add_argument("--help-file", help="phone.hlp (default: the binary's "
                        "../share/telvora/phone.hlp)")
    parser.add_argument("--quiet-ms", type=int, default=300,
                        help="a step's output has ended after this long a silence")
    parser.add_argument("--show", action="store_true", help="print each step's bytes")
    parser.add_argument("--no-rep", action="store_true",
                        help="the emulator ignores REP (CSI n b), as rxvt-unicode does")
    parser.add_argument("terms", nargs="*", default=DEFAULT_TERMS, metavar="TERM")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    build = os.path.dirname(os.path.dirname(args.binary))
    args.model = os.path.abspath(args.model or os.path.join(build, "bench/telvora_floor_model"))
    args.help_file = os.path.abspath(
        args.help_file or os.path.join(build, "share/telvora/phone.hlp"))

    failed = False
    summary = []
    runs = []
    for term in args.terms:
        utf8 = term not in PLAIN_TERMS
        both = pt.forms_of(term, utf8, {"TELVORA_COLOURS": "pc"})[0] != \
            pt.forms_of(term, utf8, {"TELVORA_COLOURS": "terminal"})[0]
        runs += [(term, "pc"), (term, "terminal")] if both else [(term, "terminal")]
    for term, colours in runs:
        rows, errors, peak_kib, forms = run_term(term, colours, args)
        locale = "C" if term in PLAIN_TERMS else "C.UTF-8"
        print(f"TERM={term} LANG={locale} (colours {forms[0]}, characters {forms[1]})")
        print(f"  {'step':<36} {'bytes':>7} {'cells':>6} {'floor':>7} {'ratio':>6}")
        for label, data, changed, floor in rows:
            print(f"  {label:<36} {data:7d} {changed:6d} {floor:7d} {ratio(data, floor)}")
        total = sum(r[1] for r in rows)
        total_floor = sum(r[3] for r in rows)
        print(f"  {'whole run':<36} {total:7d} {sum(r[2] for r in rows):6d} "
              f"{total_floor:7d} {ratio(total, total_floor)}")
        print(f"  peak memory {peak_kib / 1024:.2f} MiB (VmHWM, read after each step)")
        for error in errors:
            print(f"  DIFFERENCE: {error}")
        failed = failed or bool(errors)
        summary.append((term, forms[0], total, total_floor, peak_kib,
                        "differs" if errors else "exact"))
    if len(summary) > 1:
        print(f"{'TERM':<16} {'colours':>7} {'bytes':>7} {'floor':>7} {'ratio':>6} "
              f"{'peak MiB':>9}  screen")
        for term, colours, total, total_floor, peak_kib, exact in summary:
            print(f"{term:<16} {colours:>7} {total:7d} {total_floor:7d} "
                  f"{ratio(total, total_floor)} {peak_kib / 1024:9.2f}  {exact}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
