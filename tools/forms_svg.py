#!/usr/bin/python3
"""Draws golden pictures of the terminal forms (tests/golden/forms_*.txt: text, rendition
letters and their legend) as one SVG, two pictures a row, as an xterm shows them: ANSI
colours, bold text in the bright colour of its colour and in a bold face, reverse, underline.

Usage: forms_svg.py PICTURE.svg GOLDEN.txt...
"""

import sys

COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT, GAP = 80, 25, 9, 18, 12
PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa",
           "#aaaaaa", "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff",
           "#55ffff", "#ffffff"]
DEFAULT_FG, DEFAULT_BG, BOLD_DEFAULT_FG = "#aaaaaa", "#000000", "#ffffff"


def parse_look(words):
    """(foreground, background, bold, underline) of a legend entry, as drawn."""
    if words[0] == "blank":  # "blank on N", "blank on default [foreground]"
        colour = " ".join(words[2:])
        background = {"default": DEFAULT_BG, "default foreground": DEFAULT_FG}.get(colour)
        return DEFAULT_FG, background or PALETTE[int(colour)], False, False
    fg_text, bg_text = words[0].split("/")
    flags = set(words[1:])
    bold = "bold" in flags
    if fg_text == "d":
        foreground = BOLD_DEFAULT_FG if bold else DEFAULT_FG
    else:
        fg = int(fg_text)
        foreground = PALETTE[fg + 8 if bold and fg < 8 else fg]
    background = DEFAULT_BG if bg_text == "d" else PALETTE[int(bg_text)]
    if "reverse" in flags:
        foreground, background = background, foreground
    return foreground, background, bold, "underline" in flags


def read_picture(path):
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    if lines[0] != "text" or lines[ROWS + 1] != "renditions":
        sys.exit(f"forms_svg: {path} is not a picture of a terminal form")
    text = lines[1:ROWS + 1]
    letters = lines[ROWS + 2:2 * ROWS + 2]
    legend = {}
    for line in lines[2 * ROWS + 2:]:
        if line and not line.startswith("cursor"):
            legend[line[0]] = parse_look(line[2:].split(" "))
    return text, letters, legend


def escape(ch):
    return {"&": "&amp;", "<": "&lt;", ">": "&gt;"}.get(ch, ch)


def draw(picture, left, top, out):
    text, letters, legend = picture
    for row in range(ROWS):
        y = top + row * CELL_HEIGHT
        column = 0
        while column < COLUMNS:  # background runs
            end = column
            while end < COLUMNS and legend[letters[row][end]][1] == legend[letters[row][column]][1]:
                end += 1
            out.append(f'<rect x="{left + column * CELL_WIDTH}" y="{y}" '
                       f'width="{(end - column) * CELL_WIDTH}" height="{CELL_HEIGHT}" '
                       f'fill="{legend[letters[row][column]][1]}"/>')
            column = end
        for column in range(COLUMNS):  # one glyph a cell keeps the grid exact
            foreground, _, bold, underline = legend[letters[row][column]]
            x = left + column * CELL_WIDTH
            ch = text[row][column]
            if ch == "\u2588":  # the full block: a filled cell
                out.append(f'<rect x="{x}" y="{y}" width="{CELL_WIDTH}" height="{CELL_HEIGHT}" '
                           f'fill="{foreground}"/>')
            elif ch != " ":
                weight = ' font-weight="bold"' if bold else ""
                out.append(f'<text x="{x}" y="{y + 14}" textLength="{CELL_WIDTH}" '
                           f'lengthAdjust="spacingAndGlyphs" fill="{foreground}"{weight}>'
                           f'{escape(ch)}</text>')
            if underline:
                out.append(f'<rect x="{x}" y="{y + 16}" width="{CELL_WIDTH}" height="1" '
                           f'fill="{foreground}"/>')


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: forms_svg.py PICTURE.svg GOLDEN.txt...")
    pictures = [read_picture(path) for path in sys.argv[2:]]
    width, height = COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT
    across = min(2, len(pictures))
    down = (len(pictures) + 1) // 2
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{across * width + (across - 1) * GAP}" '
           f'height="{down * height + (down - 1) * GAP}" '
           'font-family="DejaVu Sans Mono, monospace" font-size="15">']
    for n, picture in enumerate(pictures):
        draw(picture, (n % 2) * (width + GAP), (n // 2) * (height + GAP), out)
    out.append("</svg>")
    with open(sys.argv[1], "w", encoding="utf-8") as svg:
        svg.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
