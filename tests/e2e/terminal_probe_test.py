#!/usr/bin/python3
"""What the program asks of the terminal, on the real binary in a pty of 80 x 25 replayed in
pyte (bench/pty_terminal.py), TERM=xterm-256color:
  - start-up probes rep, hpa and vpa: an emulator that ignores REP (as rxvt-unicode does)
    shows the very screens of one that repeats and is sent no REP after the probe, one that
    repeats is; one that never answers gets its first screen all the same, without REP, hpa
    or vpa; the probe itself leaves the screen blank;
  - answers split across reads, keys typed before, between and after them: the keys arrive
    in order, no answer as a key, and the answers count; answers that come too late are
    no keys either;
  - the mouse modes 1000, 1002, 1003 and 1006 are asked for in that order, and all four are
    switched off at every way out: the normal end, the stop (Ctrl-C), a suspension (Ctrl-Z),
    the crash reset string (SIGSEGV) and the hang-up (SIGHUP);
  - NO_COLOR (even empty) sends no colour.

Usage: terminal_probe_test.py TELVORA_BINARY
"""

import os
import re
import signal
import sys
import tempfile
import time
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "bench"))
import pty_terminal as pt  # noqa: E402

TERM = "xterm-256color"
QUESTION = b"\x1b[6n"
QUESTIONS = 3  # rep, hpa and vpa
REPEAT = re.compile(rb"\x1b\[\d*b")
ABSOLUTE_COLUMN_OR_ROW = re.compile(rb"\x1b\[\d*[Gd]")
MOUSE_ON = [b"\x1b[?1000h", b"\x1b[?1002h", b"\x1b[?1003h", b"\x1b[?1006h"]
MOUSE_OFF = [b"\x1b[?1006l", b"\x1b[?1003l", b"\x1b[?1002l", b"\x1b[?1000l"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def screen_text(terminal):
    return "\n".join("".join(terminal.screen.buffer[row][column].data
                             for column in range(pt.COLUMNS)) for row in range(pt.ROWS))


class Run:
    """The program on a fresh book, its output fed to `terminal` as it comes."""

    def __init__(self, binary, terminal, utf8=True, env=None, args=()):
        self.work = tempfile.mkdtemp(prefix="telvora-probe-")
        pt.write_book(os.path.join(self.work, "phone.dat"), pt.BOOK)
        environment = dict(pt.environment(TERM, utf8, self.work), **(env or {}))
        self.terminal = terminal
        self.started = time.monotonic()
        self.session = pt.Session(binary, self.work, environment, args, terminal=terminal)
        self.output = b""

    def read(self, quiet_ms=100):
        data = self.session.step(b"", quiet_ms)
        self.output += data
        return data

    def send(self, keys):
        os.write(self.session.fd, keys)

    def until(self, done, limit_s=10.0, quiet_ms=100):
        """Reads until done() holds and the output has rested for `quiet_ms`; False if it
        never did."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline and not self.session.ended:
            self.read(quiet_ms)
            if done():
                self.read(quiet_ms)
                return True
        return done()

    def shows(self, text, limit_s=10.0):
        return self.until(lambda: text in screen_text(self.terminal), limit_s)

    def ms_until_shown(self, text, limit_s=10.0):
        """Milliseconds from the start until `text` first stands on the screen; None if it
        never came. For the report, never compared."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline and not self.session.ended:
            self.read(quiet_ms=2)
            if text in screen_text(self.terminal):
                return 1000 * (time.monotonic() - self.started)
        return None

    def after_probe(self):
        """The output after the last question of the probe."""
        at = self.output.rfind(QUESTION)
        return self.output[at + len(QUESTION):] if at >= 0 else self.output

    def state(self):
        with open(f"/proc/{self.session.pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]

    def end(self):
        self.session.finish(0 if self.session.ended else 5)
        shutil.rmtree(self.work, ignore_errors=True)


def pictures(run):
    """What the title, the menu and a match list show, cell by cell."""
    shown = []
    for keys, wanted in ((b"", "Telvora"), (b" ", "F1 for Help"), (b"L", "What is the Name ?"),
                         (b"Smi\r", "Which one ?")):
        run.send(keys) if keys else None
        if not check(run.shows(wanted), f"'{wanted}' never came:\n{screen_text(run.terminal)}"):
            return None
        shown.append([[pt.shown(cell) for cell in row] for row in pt.snapshot(run.terminal.screen)])
    return shown


def test_repeat_proved(binary):
    """REP is used only where the terminal has shown that it repeats."""
    results = {}
    for name, rep, answers in (("repeats", True, True), ("ignores REP", False, True),
                               ("never answers", True, False)):
        run = Run(binary, pt.Terminal(True, True, rep=rep, answers=answers))
        try:
            ms = run.ms_until_shown("Telvora")
            if check(ms is not None, f"a terminal that {name} got no first screen"):
                print(f"a terminal that {name}: the title {ms:.0f} ms after the start")
            results[name] = (pictures(run), run.after_probe())
            run.send(b"\x1b")
        finally:
            run.end()
    repeats, rep_bytes = results["repeats"]
    check(REPEAT.search(rep_bytes), "a terminal that repeats was sent no REP")
    for name in ("ignores REP", "never answers"):
        shown, data = results[name]
        check(shown is not None and shown == repeats,
              f"a terminal that {name} shows other screens than one that repeats")
        check(not REPEAT.search(data), f"a terminal that {name} was sent REP")
    check(not ABSOLUTE_COLUMN_OR_ROW.search(results["never answers"][1]),
          "a terminal that never answers was sent hpa or vpa")


def test_probe_shows_nothing(binary):
    """Up to its last question the probe leaves every cell blank in the default colours."""
    terminal = pt.Terminal(True, True, answers=False)
    run = Run(binary, terminal)
    try:
        check(run.until(lambda: run.output.count(QUESTION) == QUESTIONS),
              f"the probe did not ask {QUESTIONS} questions: {run.output[:300]!r}")
        before = pt.Terminal(True, True)
        before.feed(run.output[:run.output.rfind(QUESTION)])
        blank = pt.shown(pt.cell_key(before.screen.default_char))
        cells = [pt.shown(cell) for row in pt.snapshot(before.screen) for cell in row]
        check(all(cell == blank for cell in cells), "the probe shows something on the screen")
        check(before.screen.cursor.hidden, "the cursor is shown during the probe")
    finally:
        run.end()


def test_answers_split_and_keys_typed(binary):
    """Answers split across reads, keys before, between and after them; the menu drawn
    again after the name prompt holds runs that are worth a REP where it was proved."""
    terminal = pt.Terminal(True, True, answers=False)
    answers = []
    terminal.screen.answer = answers.append
    run = Run(binary, terminal)
    try:
        # At once: the program waits for the answers only a short while.
        check(run.until(lambda: len(answers) == QUESTIONS, quiet_ms=1),
              "the probe asked too few questions")
        if len(answers) != QUESTIONS:
            return
        first, second, third = answers
        run.send(b" " + first[:3])  # the title goes; the first answer begins
        time.sleep(0.02)
        run.send(first[3:] + b"E" + second + third[:4])
        time.sleep(0.02)
        run.send(third[4:] + b"A" + b"b" * 8)
        check(run.shows("What is the Name ?"), "the keys typed during the probe were lost")
        run.read(300)
        prompt = [line for line in screen_text(terminal).splitlines() if "Name ?" in line]
        check(any(re.search(r"Name \? Abbbbbbbb[^\w\[;]", line) for line in prompt),
              f"the name field does not hold exactly the keys typed: {prompt}")
        run.send(b"\x1b")
        check(run.shows("F1 for Help"), "the menu did not come back after the name prompt")
        check(REPEAT.search(run.after_probe()), "the split answers did not count: no REP sent")
    finally:
        run.end()


def test_late_answers_are_no_keys(binary):
    """Answers that come after the probe has stopped waiting are still no keys: the title,
    which any key ends, stays."""
    terminal = pt.Terminal(True, True, answers=False)
    answers = []
    terminal.screen.answer = answers.append
    run = Run(binary, terminal)
    try:
        check(run.shows("Telvora") and len(answers) == QUESTIONS, "no title, or no questions")
        run.send(b"".join(answers))
        run.read(300)
        check("Telvora" in screen_text(terminal) and "F1 for Help" not in screen_text(terminal),
              "late answers were taken as a key: the title went")
        run.send(b" ")
        check(run.shows("F1 for Help"), "a key after the late answers did not reach the title")
        run.send(b"\x1b")
    finally:
        run.end()


def way_out(run, way):
    """Ends (or suspends) the program one way."""
    if way == "the normal end":
        run.send(b" ")
        run.shows("F1 for Help")
        run.send(b"X")
        run.shows("Do you want to save the file ?")
        run.send(b"N")
    elif way == "the stop (Ctrl-C)":
        run.send(b"\x03")
    elif way == "a suspension (Ctrl-Z)":
        run.send(b"\x1a")
    elif way == "the crash reset string (SIGSEGV)":
        os.kill(run.session.pid, signal.SIGSEGV)
    elif way == "the hang-up (SIGHUP)":
        os.kill(run.session.pid, signal.SIGHUP)


def in_order(data, sequences):
    places = [data.find(sequence) for sequence in sequences]
    return all(place >= 0 for place in places) and places == sorted(places)


def test_mouse_modes(binary):
    ways = ["the normal end", "the stop (Ctrl-C)", "a suspension (Ctrl-Z)",
            "the crash reset string (SIGSEGV)", "the hang-up (SIGHUP)"]
    for way in ways:
        run = Run(binary, pt.Terminal(True, True))
        try:
            if not check(run.shows("Telvora"), f"{way}: no title"):
                continue
            check(in_order(run.after_probe(), MOUSE_ON),
                  f"{way}: the mouse modes were not asked for in order 1000, 1002, 1003, 1006")
            run.output = b""
            way_out(run, way)
            if way.startswith("a suspension"):
                run.until(lambda: run.state() == "T")
                check(all(mode in run.output for mode in MOUSE_OFF),
                      f"{way}: not every mouse mode was switched off: {run.output[-200:]!r}")
                run.output = b""
                os.kill(run.session.pid, signal.SIGCONT)
                check(run.until(lambda: in_order(run.output, MOUSE_ON)),
                      f"{way}: the mouse modes were not asked for again after SIGCONT")
                run.send(b"\x03")
            run.until(lambda: run.session.ended)
            check(run.session.ended, f"{way}: the program did not end")
            check(all(mode in run.output for mode in MOUSE_OFF),
                  f"{way}: not every mouse mode was switched off: {run.output[-200:]!r}")
        finally:
            run.end()


def test_no_color(binary):
    run = Run(binary, pt.Terminal(True, True), env={"NO_COLOR": ""})
    try:
        run.shows("Telvora")
        run.send(b" ")
        run.shows("F1 for Help")
        colours = [p for parameters in re.findall(rb"\x1b\[([0-9;]*)m", run.output)
                   for p in parameters.split(b";")
                   if p and (30 <= int(p) <= 38 or 40 <= int(p) <= 48 or 90 <= int(p) <= 107)]
        check(not colours, f"NO_COLOR: colours were sent: {colours[:8]}")
        run.send(b"\x03")
        run.until(lambda: run.session.ended)
    finally:
        run.end()


def main():
    binary = os.path.abspath(sys.argv[1])
    for test in (test_repeat_proved, test_probe_shows_nothing, test_answers_split_and_keys_typed,
                 test_late_answers_are_no_keys, test_mouse_modes, test_no_color):
        before = len(failures)
        test(binary)
        print(f"{test.__name__}: {'ok' if len(failures) == before else 'FAILED'}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
