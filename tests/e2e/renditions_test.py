#!/usr/bin/python3
"""Every form the screen takes on a terminal: the real program in a pty of 80 x 25, its
output replayed in a terminal emulator (pyte), and the title screen, the main menu, a match
page and an entry card compared with golden pictures (tests/golden/forms_FORM_SCREEN.txt:
the characters, then a letter per cell for its colours and attributes, their legend and the
cursor). TELVORA_UPDATE_GOLDEN=1 rewrites them; scripts/pictures.sh draws them.

Usage: renditions_test.py TELVORA_BINARY
"""

import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import pty_terminal as pt  # noqa: E402

GOLDEN = os.path.join(ROOT, "tests", "golden")

# (form, TERM, UTF-8 locale, environment, arguments): the forms the terminal host picks
# from terminfo, the environment, the command line and the locale.
FORMS = [
    # the PC's colours as the 256-colour palette's nearest, UTF-8 characters
    ("palette", "xterm-256color", True, {}, []),
    # the PC's colours exactly, by red, green and blue
    ("direct", "xterm-256color", True, {"COLORTERM": "truecolor"}, []),
    # the terminal's own sixteen foregrounds
    ("sixteen", "xterm-256color", True, {}, ["--colours", "terminal"]),
    ("eight", "xterm", True, {}, []),  # eight colours: bright through bold
    ("mono", "xterm-mono", True, {}, []),  # no colours: reverse, underline and bold
    ("line", "vt100", False, {}, []),  # single bytes, the line-drawing set
    ("ascii", "mach", False, {}, []),  # cursor addressing only: no acsc, no colours
]

# (screen, keys, text that stands on it once drawn); None: a step not pictured.
STEPS = [
    ("title", b"", "Telvora"),
    ("menu", b" ", "F1 for Help"),
    (None, b"L", "What is the Name ?"),
    ("matches", b"Smi\r", "Which one ?"),
    ("card", b"5\r", "to Print"),
    (None, b" ", "What is the Name ?"),
    (None, b"\r", "F1 for Help"),
    (None, b"X", "Do you want to save the file ?"),
]


def screen_text(screen):
    return "\n".join("".join(screen.buffer[row][column].data for column in range(pt.COLUMNS))
                     for row in range(pt.ROWS))


def wait_for(session, terminal, keys, wanted, quiet_ms=150, limit_s=10.0):
    """Sends `keys`, then takes the output until `wanted` stands on the screen and the
    output has rested; False when it never came."""
    session.step(keys, quiet_ms, limit_s=0.0)
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        session.step(b"", quiet_ms)
        if wanted in screen_text(terminal.screen):
            session.step(b"", quiet_ms)
            return True
        if session.ended:
            return False
    return False


def legend_of(key):
    """A cell's colours and attributes in words; of a blank, only the colour it shows."""
    shown = pt.shown(key)
    if shown[1] is None:
        colour = shown[2]
        return "blank on " + (str(colour) if colour != -1 else "default")
    _, fg, bg, bold, italics, underline, strike, reverse = key
    words = [f"{'d' if fg == -1 else fg}/{'d' if bg == -1 else bg}"]
    words += [name for name, on in (("bold", bold), ("italics", italics),
                                    ("underline", underline), ("strikethrough", strike),
                                    ("reverse", reverse)) if on]
    return " ".join(words)


def picture(screen):
    """The golden picture of what the emulator shows."""
    cells = pt.snapshot(screen)
    out = ["text"] + ["".join(cell[0] for cell in row) for row in cells]
    out.append("renditions")
    letters = {}
    legend = []
    for row in cells:
        line = ""
        for cell in row:
            words = legend_of(cell)
            if words not in letters:
                letters[words] = chr(ord("a") + len(letters))
                legend.append(f"{letters[words]} {words}")
            line += letters[words]
        out.append(line)
    out += legend
    if screen.cursor.hidden:
        out.append("cursor hidden")
    else:
        out.append(f"cursor {screen.cursor.x + 1},{screen.cursor.y + 1}")
    return "\n".join(out) + "\n"


def run_form(binary, form, term, utf8, extra_env, args, work):
    """The pictures of one form: {screen: picture}, or an error."""
    book = tempfile.mkdtemp(prefix=form + "-", dir=work)
    pt.write_book(os.path.join(book, "phone.dat"), pt.BOOK)
    env = dict(pt.environment(term, utf8, work), **extra_env)
    terminal = pt.Terminal(utf8, pt.has_flag(term, "bce"))
    session = pt.Session(binary, book, env, args, terminal=terminal)
    pictures = {}
    try:
        for name, keys, wanted in STEPS:
            if not wait_for(session, terminal, keys, wanted):
                return None, f"'{wanted}' never came:\n{screen_text(terminal.screen)}"
            if name:
                pictures[name] = picture(terminal.screen)
        session.step(b"N", 150)
        status = session.finish(10)
        if status != 0:
            return None, f"exit code {status}"
        return pictures, None
    finally:
        session.finish(0)


def main():
    binary = os.path.abspath(sys.argv[1])
    update = os.environ.get("TELVORA_UPDATE_GOLDEN") == "1"
    failures = []
    work = tempfile.mkdtemp(prefix="telvora-forms-")
    try:
        for form, term, utf8, extra_env, args in FORMS:
            pictures, error = run_form(binary, form, term, utf8, extra_env, args, work)
            where = " ".join([f"TERM={term}"] + [f"{k}={v}" for k, v in extra_env.items()] + args)
            if error:
                failures.append(f"{form} ({where}): {error}")
                continue
            for name, actual in pictures.items():
                path = os.path.join(GOLDEN, f"forms_{form}_{name}.txt")
                if update:
                    with open(path, "w", encoding="utf-8") as out:
                        out.write(actual)
                    continue
                try:
                    with open(path, encoding="utf-8") as golden:
                        expected = golden.read()
                except FileNotFoundError:
                    failures.append(f"no golden picture {path} (TELVORA_UPDATE_GOLDEN=1 writes it)")
                    continue
                if actual != expected:
                    failures.append(f"{form} ({where}) {name} differs from {path}; "
                                    f"actual:\n{actual}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
