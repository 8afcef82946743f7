#!/usr/bin/env python3
"""telvora's vCards against two address books no one here wrote, both ways:
- out: the export is taken into a khard address book (one file per card in its vdir), and
  `khard list`, `khard phone` and `khard postaddress` show every name, number and address,
  both entries of one name too;
  abook converts it to CSV (names and home numbers) and to its own format (work numbers and
  addresses, which its CSV has no column for);
- in: vCards written by abook (`--outformat vcard`, from an abook file made here) and by
  khard (`khard new` from a template, 3.0 and 4.0; the vdir's own files) are taken by
  `telvora import` into an empty book, and every name, address and number is in phone.dat.

khard and abook run with a temporary HOME and configuration; the user's are never read.

Usage: peers_test.py TELVORA_BINARY
"""
import configparser
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

from tool_lib import (RECORD, SLOTS, book_entries, check, finish, phone, read_book, telvora,
                      write_book)

# The book that is exported; field values in Unicode, stored in code page 437.
BOOK = [
    dict(name="Jos\u00e9 M\u00fcller", street="K\u00f6nigstra\u00dfe 5", city="Orlando",
         state="FL", zip="32801", area="407", exchange="555", line="0142", work_area="321",
         work_exchange="555", work_line="0199"),
    dict(name="Smith, John", street="12 Oak St", city="Winter Park", state="FL",
         zip="32789", area="407", exchange="555", line="0100"),
    # A second entry of that name: a card of its own, with a UID of its own.
    dict(name="Smith, John", street="9 Bay Rd", city="Tampa", state="FL", zip="33602",
         area="813", exchange="555", line="0123"),
    dict(name="Acme Plumbing", work_area="212", work_exchange="555", work_line="1234"),
    dict(name="Zo\u00eb \u00c5ngstr\u00f6m", area="305", exchange="555", line="0177",
         notes='gate 4, ring; C:\\new "q"'),
]


def unescape(text):
    """Undoes vCard 3.0 text escapes, which abook's reader keeps as they were."""
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) in "nN" else m.group(1), text)


class Peers:
    """khard and abook in a private home, with their configuration there."""

    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ, HOME=os.path.join(root, "home"),
                        XDG_CONFIG_HOME=os.path.join(root, "config"),
                        XDG_DATA_HOME=os.path.join(root, "data"),
                        XDG_CACHE_HOME=os.path.join(root, "cache"), LANG="C.UTF-8",
                        LC_ALL="C.UTF-8")
        self.env.pop("TELVORA_BOOK_DIR", None)
        for sub in ("home", "config/khard", "data", "cache"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        self.books = {name: os.path.join(root, name) for name in ("exported", "made")}
        for path in self.books.values():
            os.makedirs(path)
        self.khard_config = os.path.join(root, "config", "khard", "khard.conf")
        with open(self.khard_config, "w") as config:
            config.write("[addressbooks]\n")
            for name, path in self.books.items():
                config.write(f"[[{name}]]\npath = {path}\n")
            config.write("[general]\ndefault_action = list\neditor = /bin/false\n"
                         "merge_editor = /bin/false\n[vcard]\npreferred_version = 3.0\n")

    def run(self, *words, stdin=None):
        result = subprocess.run(list(words), capture_output=True, env=self.env, input=stdin,
                                timeout=60, cwd=self.root)
        return result

    def khard(self, *words, stdin=None):
        return self.run("khard", "-c", self.khard_config, *words, stdin=stdin)

    def abook(self, informat, infile, outformat, outfile):
        return self.run("abook", "--convert", "--informat", informat, "--infile", infile,
                        "--outformat", outformat, "--outfile", outfile)


def telvora_export(binary, directory):
    result = telvora(binary, directory, "export")
    check(result.returncode == 0, f"export exit {result.returncode}: {result.stderr!r}")
    try:
        return result.stdout.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, f"the export is not UTF-8: {error}")
        return result.stdout.decode("utf-8", errors="replace")


def telvora_import(binary, directory, files):
    """Imports FILES into the book in DIRECTORY; None when the binary has no import."""
    result = telvora(binary, directory, "import", *files)
    if result.returncode == 2 and b"Usage: telvora" in result.stderr:
        check(False, "telvora has no import command yet: " +
              result.stderr.decode(errors="replace").splitlines()[0])
        return None
    return result


# --- out: telvora's export read by khard and abook -------------------------------------


def split_cards(text):
    return re.findall(r"BEGIN:VCARD\r\n.*?END:VCARD\r\n", text, re.S)


def test_khard_reads_export(peers, exported):
    vdir = peers.books["exported"]
    cards = split_cards(exported)
    check(len(cards) == len(BOOK), f"{len(cards)} cards in the export for {len(BOOK)}")
    uids = {}
    for card, fields in zip(cards, BOOK):
        uid = re.search(r"^UID:(.*)\r$", card, re.M).group(1)
        uids[uid] = fields
        with open(os.path.join(vdir, uid + ".vcf"), "w", encoding="utf-8", newline="") as f:
            f.write(card)

    # Every card, under its own UID, with its FN as the book's name: both entries of one name.
    check(len(uids) == len(BOOK), f"{len(uids)} UIDs for {len(BOOK)} cards: {sorted(uids)}")
    result = peers.khard("list", "-a", "exported", "--parsable", "-d", "formatted_name")
    check(result.returncode == 0, f"khard list exit {result.returncode}: {result.stderr!r}")
    listed = {}
    for line in result.stdout.decode("utf-8").splitlines():
        uid, name, book = line.split("\t")
        listed[uid] = name
    check(listed == {uid: f["name"] for uid, f in uids.items()}, f"khard list: {listed!r}")

    # Every number, with its type, under the name khard shows.
    result = peers.khard("phone", "-a", "exported", "--parsable")
    check(result.returncode == 0, f"khard phone exit {result.returncode}")
    numbers = set()
    for line in result.stdout.decode("utf-8").splitlines():
        number, name, types = line.split("\t")
        numbers.add((number, name, types.upper().replace(" ", "")))
    expected = set()
    for fields in BOOK:
        # khard's own display name is "Given Family", from N.
        shown = "John Smith" if fields["name"] == "Smith, John" else fields["name"]
        if phone(fields):
            expected.add((phone(fields), shown, "HOME,VOICE"))
        if phone(fields, "work_"):
            expected.add((phone(fields, "work_"), shown, "WORK,VOICE"))
    check(numbers == expected, f"khard phone: {sorted(numbers)!r} != {sorted(expected)!r}")

    # Every address, field by field.
    result = peers.khard("postaddress", "-a", "exported", "--parsable", "-d",
                         "formatted_name")
    addresses = set()
    for line in result.stdout.decode("utf-8").splitlines():
        parts, name, kind = line.split("\t")
        found = dict(re.findall(r"'(\w+)': '((?:[^'\\]|\\.)*)'", parts))
        addresses.add((name, found.get("street"), found.get("city"), found.get("region"),
                       found.get("code"), kind))
    expected = {(f["name"], f["street"], f["city"], f["state"], f["zip"], "HOME")
                for f in BOOK if f.get("street")}
    check(addresses == expected, f"khard postaddress: {addresses!r}")

    # The notes, whose commas, semicolons, backslash and quotes the export escaped.
    for uid, fields in uids.items():
        if not fields.get("notes"):
            continue
        result = peers.khard("show", "--format", "yaml", "uid:" + uid)
        notes = re.findall(r"^Note ?: (.*)$", result.stdout.decode("utf-8"), re.M)
        check(notes == [fields["notes"]], f"khard show {fields['name']}: notes {notes!r}")


def test_abook_reads_export(peers, exported):
    infile = os.path.join(peers.root, "export.vcf")
    with open(infile, "w", encoding="utf-8", newline="") as f:
        f.write(exported)

    # CSV: name, email, phone (the home number), notes, nick.
    out = os.path.join(peers.root, "abook.csv")
    result = peers.abook("vcard", infile, "csv", out)
    check(result.returncode == 0, f"abook to csv exit {result.returncode}: {result.stderr!r}")
    with open(out, encoding="utf-8") as f:
        rows = list(csv.reader(f))
    check([unescape(row[0]) for row in rows] == [f["name"] for f in BOOK],
          f"abook csv names: {[row[0] for row in rows]!r}")
    check([row[2] for row in rows] == [phone(f) for f in BOOK],
          f"abook csv home numbers: {[row[2] for row in rows]!r}")

    # Its own format holds the work number and the address as well.
    out = os.path.join(peers.root, "abook.book")
    result = peers.abook("vcard", infile, "abook", out)
    check(result.returncode == 0, f"abook to abook exit {result.returncode}")
    parser = configparser.RawConfigParser()
    with open(out, encoding="utf-8") as f:
        parser.read_file(f)
    read = []
    for section in sorted((s for s in parser.sections() if s.isdigit()), key=int):
        get = lambda key: unescape(parser.get(section, key, fallback=""))  # noqa: E731
        read.append(dict(name=get("name"), street=get("address"), city=get("city"),
                         state=get("state"), zip=get("zip"), home=get("phone"),
                         work=get("workphone"), notes=get("notes")))
    want = [dict(name=f["name"], street=f.get("street", ""), city=f.get("city", ""),
                 state=f.get("state", ""), zip=f.get("zip", ""), home=phone(f),
                 work=phone(f, "work_"), notes=f.get("notes", "")) for f in BOOK]
    check(read == want, f"abook's book: {read!r}\n  wanted {want!r}")


# --- in: cards written by abook and khard, imported by telvora -------------------------

# What the peers are given, and what phone.dat should then hold (the numbers as the book's
# area, exchange and line; a seven-digit number takes the area code 407).
ABOOK_CONTACTS = [
    (dict(name="Jos\u00e9 M\u00fcller", address="Lindenweg 5", city="Orlando", state="FL",
          zip="32801", phone="407-555-0142", workphone="(321) 555-0199",
          notes="gate 4, ring twice"),
     dict(name="Jos\u00e9 M\u00fcller", street="Lindenweg 5", city="Orlando", state="FL",
          zip="32801", area="407", exchange="555", line="0142", work_area="321",
          work_exchange="555", work_line="0199", notes="gate 4, ring twice")),
    (dict(name="Smith, John", address="12 Oak St", city="Winter Park", state="FL",
          zip="32789", phone="4075550100"),
     dict(name="Smith, John", street="12 Oak St", city="Winter Park", state="FL",
          zip="32789", area="407", exchange="555", line="0100")),
    (dict(name="Acme Plumbing", workphone="555-0188"),
     dict(name="Acme Plumbing", work_area="407", work_exchange="555", work_line="0188")),
]

KHARD_CONTACTS = [
    ("3.0", """First name : Ren\u00e9e
Last name  : \u00d6zt\u00fcrk
Phone :
    home : 407-555-0123
    work : (321) 555-0456
Address :
    home :
        Street : 7 Lakeview Rd, Apt 2
        City   : Kissimmee
        Region : FL
        Code   : 34741
Note : gate code 42; ring twice
""", dict(name="Ren\u00e9e \u00d6zt\u00fcrk", street="7 Lakeview Rd, Apt 2", city="Kissimmee",
          state="FL", zip="34741", area="407", exchange="555", line="0123", work_area="321",
          work_exchange="555", work_line="0456", notes="gate code 42; ring twice")),
    # 4.0: numbers as tel: URIs, the work address written before the home one.
    ("4.0", """Formatted name : Ana Luc\u00eda Pe\u00f1a
First name : Ana Luc\u00eda
Last name  : Pe\u00f1a
Phone :
    cell : +1 407 555 0161
    work : 321.555.0162
Address :
    work :
        Street : 1 Office Park
        City   : Tampa
        Region : FL
        Code   : 33602
    home :
        Street : 9 Calle Ocho
        City   : Miami
        Region : FL
        Code   : 33135
""", dict(name="Ana Luc\u00eda Pe\u00f1a", street="9 Calle Ocho", city="Miami", state="FL",
          zip="33135", area="407", exchange="555", line="0161", work_area="321",
          work_exchange="555", work_line="0162")),
]


def check_imported(binary, directory, files, wanted, who):
    result = telvora_import(binary, directory, files)
    if result is None:
        return
    report = result.stderr.decode("utf-8", errors="replace")
    check(result.returncode == 0, f"{who}: import exit {result.returncode}: {report!r}")
    lines = report.splitlines()
    check(bool(lines) and lines[-1] == f"imported {len(wanted)}, skipped 0, not imported 0",
          f"{who}: import report {report!r}")
    if not os.path.exists(os.path.join(directory, "phone.dat")):
        check(False, f"{who}: no phone.dat written")
        return
    data = read_book(directory)
    entries = book_entries(data)
    check(len(data) == RECORD * SLOTS, f"{who}: phone.dat of {len(data)} bytes")
    by_name = {e["name"]: e for e in entries}
    check(len(entries) == len(wanted), f"{who}: {len(entries)} entries for {len(wanted)}")
    for fields in wanted:
        got = by_name.get(fields["name"])
        check(got == fields, f"{who}: {fields['name']}: {got!r}\n  wanted {fields!r}")


def test_abook_cards_import(binary, peers):
    source = os.path.join(peers.root, "made.abook")
    with open(source, "w", encoding="utf-8") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
        for number, (given, _) in enumerate(ABOOK_CONTACTS):
            f.write(f"\n[{number}]\n")
            f.writelines(f"{key}={value}\n" for key, value in given.items())
    cards = os.path.join(peers.root, "abook-written.vcf")
    result = peers.abook("abook", source, "vcard", cards)
    check(result.returncode == 0, f"abook to vcard exit {result.returncode}")
    with open(cards, encoding="utf-8") as f:
        check(f.read().count("BEGIN:VCARD") == len(ABOOK_CONTACTS), "abook wrote the cards")
    book = os.path.join(peers.root, "from-abook")
    os.makedirs(book)
    check_imported(binary, book, [cards], [wanted for _, wanted in ABOOK_CONTACTS], "abook")


def test_khard_cards_import(binary, peers):
    vdir = peers.books["made"]
    for version, template, _ in KHARD_CONTACTS:
        result = peers.khard("new", "-a", "made", "--vcard-version", version,
                             stdin=template.encode("utf-8"))
        check(result.returncode == 0, f"khard new {version}: {result.stderr!r}")
    files = sorted(os.path.join(vdir, name) for name in os.listdir(vdir))
    check(len(files) == len(KHARD_CONTACTS), f"khard made {len(files)} files")
    book = os.path.join(peers.root, "from-khard")
    os.makedirs(book)
    check_imported(binary, book, files, [wanted for _, _, wanted in KHARD_CONTACTS], "khard")


def main():
    binary = os.path.abspath(sys.argv[1])
    for tool, package in (("khard", "khard"), ("abook", "abook")):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (package {package})", file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as root:
        peers = Peers(root)
        book = os.path.join(root, "book")
        os.makedirs(book)
        write_book(book, BOOK)
        exported = telvora_export(binary, book)
        test_khard_reads_export(peers, exported)
        test_abook_reads_export(peers, exported)
        test_abook_cards_import(binary, peers)
        test_khard_cards_import(binary, peers)
    return finish("peers")


if __name__ == "__main__":
    sys.exit(main())
