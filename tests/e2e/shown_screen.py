#!/usr/bin/python3
"""What a pane shows, from `tmux capture-pane -p -e` on standard input: the captured bytes
replayed in a terminal emulator, then each row's text and its runs of what can be seen of
a cell (of a blank only the colour it shows, not the foreground it was written with). Two
captures of one screen drawn by different byte streams print the same.

--letters: the colours of blanks left out too. tmux's capture drops the colour of cells
erased in colour (`bce`), so screens drawn by erasing compare by their letters alone."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import pty_terminal as pt  # noqa: E402

WIDTH, HEIGHT = 300, 100  # larger than any pane the tests make

LETTERS = "--letters" in sys.argv[1:]


def seen(key):
    if LETTERS and pt.is_blank(key):
        return (" ", None, None, False, False, False, False, False)
    return pt.shown(key)


screen = pt.Emulator(WIDTH, HEIGHT, True)
pt.Stream(screen).feed(sys.stdin.buffer.read().replace(b"\n", b"\r\n"))
for row in range(HEIGHT):
    keys = [seen(pt.cell_key(screen.buffer[row][column])) for column in range(WIDTH)]
    text = "".join(key[0] for key in keys).rstrip()
    runs, start = [], 0
    for column in range(1, WIDTH + 1):
        if column == WIDTH or keys[column][1:] != keys[start][1:]:
            if keys[start][1:] != keys[-1][1:] or column < WIDTH:
                runs.append(f"{start + 1}-{column}:{keys[start][1:]}")
            start = column
    print(text + ("  | " + " ".join(runs) if runs else ""))
