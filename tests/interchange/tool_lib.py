"""What the tests of telvora's command-line tools share: phone.dat images built from and
read back into dicts of field values (Unicode, stored in code page 437), the binary run on a
book directory, the book's lock held, and checks that count their failures.
"""
import contextlib
import fcntl
import os
import subprocess
import sys
import tempfile

# Each field's (length byte offset, capacity) in a 152-byte record, in the order of KEYS.
LAYOUT = [(0, 25), (26, 25), (52, 25), (78, 15), (94, 5), (100, 3), (104, 3), (108, 4),
          (113, 3), (117, 3), (121, 4), (126, 25)]
KEYS = ["name", "street", "city", "state", "zip", "area", "exchange", "line",
        "work_area", "work_exchange", "work_line", "notes"]
RECORD = 152
SLOTS = 999

failures = []


def check(condition, what):
    """Counts and prints a failure where `condition` is false; gives `condition`."""
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


def finish(name):
    """The exit code of a test: 1 after the count of its failures, else 0 after NAME: ok."""
    if failures:
        print(f"{len(failures)} failure(s)", file=sys.stderr)
        return 1
    print(f"{name}: ok")
    return 0


def record(fields):
    data = bytearray(RECORD)
    for key, (offset, capacity) in zip(KEYS, LAYOUT):
        value = fields.get(key, "").encode("cp437")
        assert len(value) <= capacity, (key, value)
        data[offset] = len(value)
        data[offset + 1:offset + 1 + len(value)] = value
    return bytes(data)


def book_image(entries):
    """phone.dat holding ENTRIES in its first slots, the rest free."""
    return b"".join(record(f) for f in entries) + bytes(RECORD * (SLOTS - len(entries)))


def write_book(directory, entries):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "phone.dat"), "wb") as book:
        book.write(book_image(entries))


def read_book(directory):
    """The bytes of phone.dat in DIRECTORY."""
    with open(os.path.join(directory, "phone.dat"), "rb") as book:
        return book.read()


def book_entries(data):
    """The used slots of a phone.dat image, in slot order, as dicts of the non-empty fields."""
    entries = []
    for start in range(0, min(len(data), RECORD * SLOTS), RECORD):
        chunk = data[start:start + RECORD]
        fields = {}
        for key, (offset, capacity) in zip(KEYS, LAYOUT):
            length = min(chunk[offset], capacity)
            if length:
                fields[key] = chunk[offset + 1:offset + 1 + length].decode("cp437")
        if fields.get("name"):
            entries.append(fields)
    return entries


def phone(fields, prefix=""):
    """A number as the export writes it: "(407) 555-0100", or "" where none is given."""
    area, exchange, line = (fields.get(prefix + k, "") for k in ("area", "exchange", "line"))
    if not (area or exchange or line):
        return ""
    return f"({area}) {exchange}-{line}"


def telvora(binary, directory, *words, stdin=None):
    """The binary on the book in DIRECTORY: telvora -d DIRECTORY WORDS..."""
    return subprocess.run([binary, "-d", directory, *words], capture_output=True, input=stdin,
                          timeout=60)


def telvora_to_full(binary, directory, *words):
    """As telvora(), its standard output /dev/full, where every write fails."""
    with open("/dev/full", "wb") as full:
        return subprocess.run([binary, "-d", directory, *words], stdout=full,
                              stderr=subprocess.PIPE, timeout=60)


@contextlib.contextmanager
def book_locked(directory):
    """The book in DIRECTORY held by this process's lock, as a running copy holds it, for the
    length of the block."""
    with open(os.path.join(directory, "phone.dat.lock"), "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield
        fcntl.flock(lock, fcntl.LOCK_UN)


def run_tests(name, *tests):
    """Each of TESTS called as test(binary, work): the binary named by the first argument,
    one temporary directory for them all; the exit code as finish() gives it."""
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        for test in tests:
            test(binary, work)
    return finish(name)
