#!/usr/bin/python3
"""Screenshots of real terminal emulators at 80 x 25 (binary PPM, `import -depth 8`), for
emulators_test.sh: the same screen under two TERMs compared, and the colours of chosen
cells checked against the colours the program sent for them.

  emulator_shots.py compare EMULATOR FORM_A A.ppm FORM_B B.ppm
  emulator_shots.py cells EMULATOR FORM SCREEN SHOT.ppm

FORM is the colour form the program picks from the TERM's terminfo: eight (bright
foregrounds sent as bold), sixteen (sixteen foregrounds by index) or direct (256 colours
or more). Exit code 1, with what differs on standard error, when a check fails.

What is compared: two runs whose TERMs are to show the same colours must give the same
picture pixel for pixel, with one exception. Under an eight-colour TERM the program sends
a bright foreground as bold over the dark one; the emulator shows it bright (the check of
the colours holds it to that) but may draw it with a heavier font. So a cell whose
foreground is one of the emulator's bright colours may differ in its strokes, as long as
its background and its foreground colour are the same in both. Two runs whose TERMs are
to show different colours (the PC's own colours on one, the emulator's palette on the
other) must give the same shapes: in every cell the same pixels differ from the cell's
background.
"""

import collections
import os
import sys

COLUMNS, ROWS = 80, 25

# The emulators' palettes (ANSI colour 0-15) as these options draw them (measured).
XTERM_PALETTE = ["000000", "cd0000", "00cd00", "cdcd00", "0000ee", "cd00cd", "00cdcd", "e5e5e5",
                 "7f7f7f", "ff0000", "00ff00", "ffff00", "5c5cff", "ff00ff", "00ffff", "ffffff"]
PALETTES = {
    "xterm": XTERM_PALETTE,
    "st": XTERM_PALETTE,
    "urxvt": ["000000", "cd0000", "00cd00", "cdcd00", "0000cd", "cd00cd", "00cdcd", "e5e5e5",
              "4d4d4d", "ff0000", "00ff00", "ffff00", "0000ff", "ff00ff", "00ffff", "ffffff"],
    "pterm": ["000000", "bb0000", "00bb00", "bbbb00", "0000bb", "bb00bb", "00bbbb", "bbbbbb",
              "555555", "ff5555", "55ff55", "ffff55", "5555ff", "ff55ff", "55ffff", "ffffff"],
}

# The PC's own sixteen colours, by PC colour number (0 black, 1 blue, ..., 15 white).
PC_COLOURS = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
              "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]

# What the program sends on a TERM of 256 colours or more, and so which table gives the
# colour expected there: "palette" (the colour's own index 0-15, drawn from the emulator's
# theme), "pc" (the PC's own colour, sent as a direct colour) or "pc-palette" (the nearest
# of the 256-colour palette's colours 16-255 to the PC's own, which no theme changes).
DIRECT_FORM_SENDS = "pc-palette"

# The index of 16-255 nearest to each PC colour, by PC colour number.
PC_PALETTE_INDEX = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]


def palette_rgb(index):
    """The RGB (hex) of colour 16-255 of the 256-colour palette: the 6x6x6 cube, the greys."""
    if index >= 232:
        level = 8 + 10 * (index - 232)
        return "%02x%02x%02x" % (level, level, level)
    levels = [0, 95, 135, 175, 215, 255]
    index -= 16
    return "%02x%02x%02x" % (levels[index // 36], levels[index // 6 % 6], levels[index % 6])


def ansi(pc):
    """A PC colour number as an ANSI one: red and blue change places."""
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8)


def expected_colour(emulator, form, pc):
    """The RGB (hex) a cell shows for PC colour pc, foreground or background."""
    if form == "direct" and DIRECT_FORM_SENDS == "pc":
        return PC_COLOURS[pc]
    if form == "direct" and DIRECT_FORM_SENDS == "pc-palette":
        return palette_rgb(PC_PALETTE_INDEX[pc])
    # The eight-colour form sends bright foregrounds as bold; these emulators show bold as
    # the bright colour, so every form ends at the same palette entry.
    return PALETTES[emulator][ansi(pc)]


# The cells checked on each screen: (column, row, foreground or None for a blank, background,
# what it is), 0-based, PC colour numbers. Letters with an upright stem, so that a pixel of
# the full foreground colour stands in the cell however the font is smoothed.
CELLS = {
    "title": [(40, 6, 12, 4, "the title window's frame"),
              (39, 9, 14, 4, "the title's T"),
              (10, 12, None, 2, "the desktop")],
    "menu": [(32, 8, 15, 7, "the menu's frame"),
             (33, 8, None, 1, "the E key box"),
             (34, 8, 15, 1, "the E in its key box"),
             (40, 0, 12, 4, "the r of the version")],
    "list": [(10, 1, 1, 2, "the first name's n"),
             (34, 0, 15, 2, "the N of Names Found")],
    "card": [(35, 1, 1, 2, "the n of the name's value"),
             (19, 1, 0, 2, "the N of the Name label"),
             (22, 24, None, 7, "the P key box"),
             (23, 24, 4, 7, "the P in its key box")],
    "help": [(34, 1, 14, 3, "the H of Help Screen"),
             (5, 3, None, 3, "the help page")],
}


class Shot:
    """A screenshot cut into its 80 x 25 cells (the window's border around them)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        magic, size, depth, self.pixels = data.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            raise SystemExit(f"{path}: not an 8-bit binary PPM")
        self.width, self.height = map(int, size.split())
        self.cell_width, self.cell_height = self.width // COLUMNS, self.height // ROWS
        self.left = (self.width - COLUMNS * self.cell_width) // 2
        self.top = (self.height - ROWS * self.cell_height) // 2

    def cell(self, column, row):
        """The cell's pixels, row by row, as hex RGB strings."""
        x = self.left + column * self.cell_width
        y = self.top + row * self.cell_height
        out = []
        for line in range(y, y + self.cell_height):
            start = (line * self.width + x) * 3
            chunk = self.pixels[start:start + self.cell_width * 3]
            out.extend(chunk[i:i + 3].hex() for i in range(0, len(chunk), 3))
        return out

    def centre(self, column, row):
        x = self.left + column * self.cell_width + self.cell_width // 2
        y = self.top + row * self.cell_height + self.cell_height // 2
        start = (y * self.width + x) * 3
        return self.pixels[start:start + 3].hex()


def distance(a, b):
    return sum(abs(int(a[i:i + 2], 16) - int(b[i:i + 2], 16)) for i in (0, 2, 4))


def background_and_ink(pixels):
    """The cell's most common colour and the colour farthest from it."""
    ground = collections.Counter(pixels).most_common(1)[0][0]
    ink = max(pixels, key=lambda p: distance(p, ground))
    return ground, ink


def nearest_pc(emulator, form, colour):
    """The PC colour number whose colour lies nearest to colour."""
    return min(range(16), key=lambda pc: distance(expected_colour(emulator, form, pc), colour))


def look(emulator, form, pixels):
    """What a cell shows: the PC colours its background and its ink are nearest to (a
    smoothed font may leave no pixel of the full colour); no ink for a cell of one colour."""
    ground, ink = background_and_ink(pixels)
    return nearest_pc(emulator, form, ground), (nearest_pc(emulator, form, ink) if ink != ground else None)


def bright_ink(emulator, form, shot, column, row):
    """Whether the cell's ink is one of the bright colours (PC 8-15)."""
    if column < 0 or column >= COLUMNS:
        return False
    ink = look(emulator, form, shot.cell(column, row))[1]
    return ink is not None and ink >= 8


# The cell the cursor stands in on each screen (0-based), where it is shown: its shape is the
# program's to set only where the terminal can take a shape (terminfo's Ss, or an xterm-like
# TERM), so two TERMs of one emulator may show it differently.
CURSOR_CELLS = {"list": (41, 22)}


def compare(emulator, form_a, path_a, form_b, path_b):
    a, b = Shot(path_a), Shot(path_b)
    cursor = CURSOR_CELLS.get(os.path.splitext(os.path.basename(path_a))[0])
    if (a.width, a.height) != (b.width, b.height):
        print(f"window sizes differ: {a.width}x{a.height} and {b.width}x{b.height}",
              file=sys.stderr)
        return 1
    same_colours = all(expected_colour(emulator, form_a, pc) == expected_colour(emulator, form_b, pc)
                       for pc in range(16))
    bold_may_differ = (form_a == "eight") != (form_b == "eight")
    wrong, marks = [], []
    for row in range(ROWS):
        line = ""
        for column in range(COLUMNS):
            pa, pb = a.cell(column, row), b.cell(column, row)
            if (column, row) == cursor:
                equal = True
            elif same_colours:
                equal = pa == pb
            else:
                ga, gb = background_and_ink(pa)[0], background_and_ink(pb)[0]
                equal = [p != ga for p in pa] == [p != gb for p in pb]
            line += "." if equal else "?"
        marks.append(line)
    # A heavier stroke may reach into the cells beside it, so a cell beside a bright one may
    # differ too, where it shows the same.
    for row in range(ROWS):
        line = list(marks[row])
        for column in range(COLUMNS):
            if line[column] != "?":
                continue
            look_a = look(emulator, form_a, a.cell(column, row))
            look_b = look(emulator, form_b, b.cell(column, row))
            near = any(bright_ink(emulator, form_a, a, c, row) for c in (column - 1, column, column + 1))
            grounds = background_and_ink(a.cell(column, row))[0], background_and_ink(b.cell(column, row))[0]
            shows_same = look_a == look_b and (not same_colours or grounds[0] == grounds[1])
            if bold_may_differ and shows_same and near:
                line[column] = "b"
            else:
                line[column] = "X"
                wrong.append((column, row))
        marks[row] = "".join(line)
    if not wrong:
        return 0
    print(f"{len(wrong)} cells differ (X; b: bold allowed), first at column {wrong[0][0] + 1}, "
          f"row {wrong[0][1] + 1}:", file=sys.stderr)
    print("\n".join(marks), file=sys.stderr)
    return 1


def cells(emulator, form, screen, path):
    shot = Shot(path)
    failed = 0
    for column, row, fg, bg, what in CELLS[screen]:
        pixels = shot.cell(column, row)
        ground, ink = background_and_ink(pixels)
        want_bg = expected_colour(emulator, form, bg)
        found = []
        if fg is None:
            centre = shot.centre(column, row)
            if centre != want_bg:
                found.append(f"centre {centre}, not {want_bg}")
        else:
            want_fg = expected_colour(emulator, form, fg)
            if ground != want_bg:
                found.append(f"ground {ground}, not {want_bg}")
            # A smoothed stroke may leave no pixel of the full colour: the strongest must lie
            # nearer to it than to any other colour, and more than halfway from the ground.
            if nearest_pc(emulator, form, ink) != fg or \
                    2 * distance(ink, want_fg) >= distance(ground, want_fg):
                found.append(f"ink {ink}, not {want_fg}")
        if found:
            failed = 1
            print(f"{screen}: {what} (column {column + 1}, row {row + 1}): {'; '.join(found)}",
                  file=sys.stderr)
    return failed


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "compare":
        sys.exit(compare(*sys.argv[2:7]))
    if len(sys.argv) == 6 and sys.argv[1] == "cells":
        sys.exit(cells(*sys.argv[2:6]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
