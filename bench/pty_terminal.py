"""The real program in a pseudo-terminal of 80 x 25, its output replayed in a terminal
emulator (pyte), step by step. Shared by the terminal-floor benchmark and the rendition
tests; run with Debian's python3 (pyte is python3-pyte)."""

import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios
import time

sys.path.append("/usr/lib/python3/dist-packages")
import pyte  # noqa: E402
import pyte.charsets  # noqa: E402
import pyte.graphics  # noqa: E402

ROWS, COLUMNS = 25, 80

_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
_COLOUR_NUMBERS = {name: n for n, name in enumerate(_NAMES)}
_COLOUR_NUMBERS.update({"bright" + name: n + 8 for n, name in enumerate(_NAMES)})
_COLOUR_NUMBERS["default"] = -1
for _n, _hex in reversed(list(enumerate(pyte.graphics.FG_BG_256))):
    _COLOUR_NUMBERS[_hex] = _n  # the lowest number of a colour wins


def colour_number(value):
    """pyte's name or hex value of a colour as an ANSI number; -1 the default."""
    return _COLOUR_NUMBERS.get(value, value)


class Emulator(pyte.Screen):
    """pyte's screen with what these tests need of a real terminal: the bright colours (SGR
    90-97, 100-107) are colours of their own, not bold, so that bright text cannot pass for
    bold; erasing reaches every cell of its range (pyte's own leaves cells never written
    untouched) and leaves blanks in the default colours, or in the current background on a
    terminal with `bce`; and REP (CSI n b) repeats the last character drawn. The answers to
    questions (where the cursor is) go to `answer`, where one is set."""

    def __init__(self, columns, lines, bce=False):
        super().__init__(columns, lines)
        self.bce = bce
        self.last_drawn = None
        self.answer = None

    def write_process_input(self, data):
        if self.answer:
            self.answer(data.encode())

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_drawn = data[-1]

    def repeat_last(self, count=1, **kwargs):
        if self.last_drawn is not None:
            self.draw(self.last_drawn * max(count, 1))

    def _erased(self):
        bg = self.cursor.attrs.bg if self.bce else "default"
        return self.default_char._replace(bg=bg)

    def erase_characters(self, count=None):
        line = self.buffer[self.cursor.y]
        for x in range(self.cursor.x, min(self.cursor.x + (count or 1), self.columns)):
            line[x] = self._erased()

    def erase_in_line(self, how=0, private=False):
        line = self.buffer[self.cursor.y]
        columns = {0: range(self.cursor.x, self.columns), 1: range(self.cursor.x + 1),
                   2: range(self.columns)}.get(how, range(0))
        for x in columns:
            line[x] = self._erased()

    def erase_in_display(self, how=0, private=False):
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y),
                2: range(self.lines), 3: range(self.lines)}.get(how, range(0))
        for y in rows:
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = self._erased()
        if how in (0, 1):
            self.erase_in_line(how)

    def select_graphic_rendition(self, *attrs, **kwargs):
        plain = []  # the codes pyte reads right, handed to it in order
        i = 0
        while i < len(attrs):
            attr = attrs[i]
            if attr in (38, 48):  # 38;5;N or 38;2;R;G;B: N may be anything
                length = 3 if i + 1 < len(attrs) and attrs[i + 1] == 5 else 5
                plain.extend(attrs[i:i + length])
                i += length
                continue
            if 90 <= attr <= 97 or 100 <= attr <= 107:
                if plain:
                    super().select_graphic_rendition(*plain)
                    plain = []
                key = "fg" if attr < 100 else "bg"
                self.cursor.attrs = self.cursor.attrs._replace(
                    **{key: "bright" + _NAMES[attr % 10]})
            else:
                plain.append(attr)
            i += 1
        if plain or not attrs:
            super().select_graphic_rendition(*plain)


def cell_key(char):
    """A cell's character, colours (ANSI numbers, -1 the default) and attributes."""
    return (char.data, colour_number(char.fg), colour_number(char.bg), char.bold, char.italics,
            char.underscore, char.strikethrough, char.reverse)


def is_blank(key):
    """A space that is not underlined: only its background can be seen."""
    return key[0] == " " and not key[5]


def visible_background(key):
    """The colour a blank shows: the background, or in reverse the foreground."""
    _, fg, bg, _, _, _, _, reverse = key
    if not reverse:
        return bg
    return fg if fg != -1 else "default foreground"


def shown(key):
    """What can be seen of a cell: of a blank, only the colour it shows."""
    if is_blank(key):
        return (" ", None, visible_background(key), False, False, False, False, False)
    return key


def snapshot(screen):
    """The cells (cell_key) row by row."""
    return [[cell_key(screen.buffer[row][column]) for column in range(COLUMNS)]
            for row in range(ROWS)]


class Stream(pyte.ByteStream):
    """pyte's byte stream that also reads REP (CSI n b)."""
    csi = dict(pyte.ByteStream.csi, b="repeat_last")


class Terminal:
    """An emulator of 80 x 25 fed with the program's bytes; `utf8` as the locale, `bce` as
    the terminal type's flag. `rep` off: REP is ignored, as rxvt-unicode does; `answers`
    off: no question is answered. A session it is given to answers through it at once."""

    def __init__(self, utf8, bce=False, rep=True, answers=True):
        self.screen = Emulator(COLUMNS, ROWS, bce)
        self.stream = Stream(self.screen) if rep else pyte.ByteStream(self.screen)
        self.stream.use_utf8 = utf8  # off: single bytes, and the line-drawing set works
        self.answers = answers

    def feed(self, data):
        self.stream.feed(data)


def forms_of(term, utf8, env=None):
    """The colours and characters the terminal host picks for `term` (from terminfo and the
    environment `env`, as the host does): ("256" | "direct" | "16" | "8" | "mono", "utf8" |
    "line" | "ascii", acsc)."""

    def tput(*capability):
        result = subprocess.run(["tput", "-T", term, *capability], capture_output=True,
                                text=True)
        return result.returncode, result.stdout

    env = env or {}
    _, colours_text = tput("colors")
    colours = int(colours_text.strip() or "-1")
    has_colours = tput("setaf")[0] == 0 and tput("setab")[0] == 0
    direct = (has_flag(term, "RGB") or has_flag(term, "Tc") or colours >= 1 << 24
              or env.get("COLORTERM") in ("truecolor", "24bit"))
    choice = env.get("TELVORA_COLOURS")
    if choice not in ("pc", "terminal", "mono"):
        choice = "mono" if "NO_COLOR" in env else "pc"
    if not has_colours or colours < 8 or choice == "mono":
        colours_form = "mono"
    elif choice == "pc" and direct:
        colours_form = "direct"
    elif choice == "pc" and colours >= 256:
        colours_form = "256"
    elif colours >= 16:
        colours_form = "16"
    else:
        colours_form = "8"
    acsc = tput("acsc")[1] if tput("acsc")[0] == 0 else ""
    if utf8:
        return colours_form, "utf8", ""
    return colours_form, ("line" if acsc else "ascii"), acsc


def has_flag(term, capability):
    """Whether terminfo gives `term` the boolean `capability`."""
    return subprocess.run(["tput", "-T", term, capability], capture_output=True).returncode == 0


def has_string(term, capability):
    """Whether terminfo gives `term` the string `capability`."""
    result = subprocess.run(["tput", "-T", term, capability], capture_output=True)
    return result.returncode == 0 and bool(result.stdout)


def environment(term, utf8, home):
    locale = "C.UTF-8" if utf8 else "C"
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TERM": term,
            "LANG": locale, "LC_ALL": locale}


class Session:
    """The program started in a pty of 80 x 25 on the book in `directory`. With a
    `terminal`, each step's bytes are fed to it as they come and its answers go back."""

    def __init__(self, binary, directory, env, args=(), terminal=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                os.chdir(directory)
                os.execve(binary, [binary, "-d", directory, *args], env)
            finally:
                os._exit(127)
        self.ended = False
        self.status = None
        self.peak_kib = 0
        self.terminal = terminal
        if terminal and terminal.answers:
            terminal.screen.answer = self._answer

    def _answer(self, data):
        if not self.ended:
            os.write(self.fd, data)

    def step(self, keys, quiet_ms, limit_s=15.0):
        """Sends `keys` and gives the bytes received until the output has rested for
        `quiet_ms` (or the program has ended; at most `limit_s` in all)."""
        if keys and not self.ended:
            os.write(self.fd, keys)
        received = bytearray()
        deadline = time.monotonic() + limit_s
        while not self.ended and time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], quiet_ms / 1000)
            if not ready:
                break
            try:
                data = os.read(self.fd, 65536)
            except OSError:  # EIO: the program has gone and closed the terminal
                data = b""
            if not data:
                self.finish()
                break
            received += data
            if self.terminal:
                self.terminal.feed(data)
        if not self.ended:
            self._note_peak()
        return bytes(received)

    def _note_peak(self):
        # The peak resident size of the program's own memory (VmHWM): the rusage of a child
        # forked from Python would count the interpreter it was forked from.
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        self.peak_kib = max(self.peak_kib, int(line.split()[1]))
        except OSError:
            pass

    def finish(self, timeout_s=10.0):
        """Waits (bounded) for the program to end: its exit status; None if it did not."""
        if self.status is None:
            deadline = time.monotonic() + timeout_s
            while time.monotonic() < deadline:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid == self.pid:
                    self.status = os.waitstatus_to_exitcode(status)
                    break
                time.sleep(0.02)
            else:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
        if not self.ended:
            self.ended = True
            os.close(self.fd)
        return self.status


# The fields of a phone.dat record: (offset of the length byte, capacity); 152 bytes a record.
RECORD_FIELDS = {"name": (0, 25), "street": (26, 25), "city": (52, 25), "state": (78, 15),
                 "zip": (94, 5), "area": (100, 3), "exchange": (104, 3), "line": (108, 4),
                 "work_area": (113, 3), "work_exchange": (117, 3), "work_line": (121, 4),
                 "notes": (126, 25)}
RECORD_SIZE, RECORDS = 152, 999


def write_book(path, entries):
    """A whole phone.dat holding `entries` (dicts of field texts) sorted by name."""
    data = bytearray(RECORD_SIZE * RECORDS)
    for slot, entry in enumerate(sorted(entries, key=lambda e: e["name"].upper())):
        for field, text in entry.items():
            offset, capacity = RECORD_FIELDS[field]
            raw = text.encode("latin-1")[:capacity]
            start = slot * RECORD_SIZE + offset
            data[start] = len(raw)
            data[start + 1:start + 1 + len(raw)] = raw
    with open(path, "wb") as out:
        out.write(data)


# A small book for the runs: "smi" finds four names, Smith's card has every field.
BOOK = [
    {"name": "Adams", "street": "1 Elm St", "city": "Orlando", "state": "Fla", "zip": "32801",
     "area": "407", "exchange": "555", "line": "0101", "notes": "old friend"},
    {"name": "Goldsmith", "street": "40 Bay Rd", "city": "Miami", "state": "FL",
     "zip": "33101", "area": "305", "exchange": "555", "line": "0140"},
    {"name": "Ann Smith", "city": "Tampa", "area": "813", "exchange": "555", "line": "0177"},
    {"name": "Smith", "street": "9 Lake View Dr", "city": "Tampa", "state": "FL",
     "zip": "33601", "area": "813", "exchange": "555", "line": "0123", "work_area": "813",
     "work_exchange": "555", "work_line": "0199", "notes": "plumber"},
    {"name": "SMITHERS", "city": "Ocala", "area": "352", "exchange": "555", "line": "0188"},
    {"name": "Baker", "street": "12 Oak Lane", "area": "321", "exchange": "555",
     "line": "1234", "notes": "next door"},
]
