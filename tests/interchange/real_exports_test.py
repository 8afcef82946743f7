#!/usr/bin/env python3
"""telvora import, run as the real binary on files written the way other programs write
them (the headers and dialects are written for this test): Google Contacts CSV in its old
and new columns, Outlook CSV in UTF-16, a semicolon-separated spreadsheet in Windows-1252,
a tab-separated one, an iPhone's vCard 3.0, an Android phone's 2.1 and a mail program's
4.0. Each gives the entries and the report lines it should, word for word. A file that
gives no contact is refused (exit 1); a note ending in a blank comes back from the export;
every tool answers --help and -h with its usage on standard output.

Usage: real_exports_test.py TELVORA_BINARY
"""
import os
import sys
import tempfile

from tool_lib import book_entries, check, finish, read_book, telvora

PREFIX = "telvora import: "

# (file name, bytes, entries as the book holds them, report lines after "FILE:")
CASES = [
    ("google_old.csv",
     ("Name,Given Name,Family Name,Notes,Group Membership,E-mail 1 - Type,E-mail 1 - Value,"
      "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,"
      "Phone 3 - Value\r\n"
      "Mette Hansen,Mette,Hansen,,* myContacts,* Home,mette@example.dk,Mobile,"
      "+45 20 12 34 56,,,,\r\n"
      "Ann Lee,Ann,Lee,met in Leeds,* myContacts,,,* Mobile,(407) 555-0111 ::: +1 407 555 0112,"
      "Home,407-555-0100 ext. 22,Work Fax,212 555 0177\r\n").encode(),
     [dict(name="Mette Hansen", notes="+45 20 12 34 56"),
      dict(name="Ann Lee", area="407", exchange="555", line="0100", notes="x22 met in Leeds")],
     [": columns ignored: Group Membership, E-mail 1 - Type, E-mail 1 - Value",
      ":2: Mette Hansen: +45 20 12 34 56: not a North American number, kept in the notes",
      ":3: Ann Lee: 407-555-0100 ext. 22: extension x22 kept in the notes; numbers left out: "
      "(407) 555-0111 (mobile), +1 407 555 0112 (mobile), 212 555 0177 (work fax)"]),
    ("google_new.csv",
     ("First Name,Middle Name,Last Name,Notes,Labels,Phone 1 - Label,Phone 1 - Value,"
      "Phone 2 - Label,Phone 2 - Value,Address 1 - Label,Address 1 - City\r\n"
      "Wei,,Zhang,,* myContacts,Mobile,13800138000,Work,+1 (212) 555-0199,Home,Beijing\r\n"
      "Kari,,Nordmann,,,Home,+47 22 12 34 56,,,,\r\n").encode(),
     [dict(name="Wei Zhang", city="Beijing", work_area="212", work_exchange="555",
           work_line="0199", notes="13800138000"),
      dict(name="Kari Nordmann", notes="+47 22 12 34 56")],
     [": columns ignored: Labels, Address 1 - Label",
      ":2: Wei Zhang: 13800138000: not a North American number, kept in the notes",
      ":3: Kari Nordmann: +47 22 12 34 56: not a North American number, kept in the notes"]),
    ("outlook.csv",
     ("\ufeff" + "\"First Name\"\t\"Last Name\"\t\"Business Phone\"\t\"Business Phone 2\"\t"
      "\"Home Phone\"\t\"Home Phone 2\"\t\"Mobile Phone\"\t\"Notes\"\r\n"
      "\"Tan\"\t\"Mei Ling\"\t\"+65 6123 4567\"\t\"(212) 555-0198\"\t\"\"\t\"\"\t"
      "\"407 555 0111\"\t\"\"\r\n").encode("utf-16-le"),
     [dict(name="Tan Mei Ling", area="407", exchange="555", line="0111",
           notes="+65 6123 4567")],
     [":2: Tan Mei Ling: +65 6123 4567: not a North American number, kept in the notes; "
      "numbers left out: (212) 555-0198 (work)"]),
    ("spreadsheet.csv",
     "Name;Street;City;Home Phone;Work Phone;Notes\r\n"
     "Jos\u00e9 N\u00fa\u00f1ez;Calle Mayor 1;M\u00e1laga;555 0100;;\u201cfriend\u201d\r\n"
     .encode("cp1252"),
     [dict(name="Jos\u00e9 N\u00fa\u00f1ez", street="Calle Mayor 1", city="M\u00e1laga",
           area="407", exchange="555", line="0100", notes='"friend"')],
     [": read as Windows-1252",
      ":2: Jos\u00e9 N\u00fa\u00f1ez: notes converted to \"\"friend\"\""]),
    ("tabs.tsv",
     b"name\thome_phone\twork_phone\nBo Ek\t+46 8 123 456 78\t813 555 0123 x5\n",
     [dict(name="Bo Ek", work_area="813", work_exchange="555", work_line="0123",
           notes="+46 8 123 456 78 x5")],
     [":2: Bo Ek: +46 8 123 456 78: not a North American number, kept in the notes; "
      "813 555 0123 x5: extension x5 kept in the notes"]),
    ("iphone.vcf",
     b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\n"
     b"item1.TEL;type=CELL;type=VOICE;type=pref:(407) 555-0111\r\n"
     b"item1.X-ABLabel:_$!<Mobile>!$_\r\n"
     b"TEL;type=HOME;type=VOICE:(407) 555-0100\r\n"
     b"TEL;type=WORK;type=FAX:(212) 555-0177\r\n"
     b"TEL;type=OTHER;type=VOICE:+44 20 7946 0958\r\n"
     b"END:VCARD\r\n",
     [dict(name="Jane Doe", area="407", exchange="555", line="0100")],
     [":1: Jane Doe: numbers left out: (407) 555-0111 (mobile), (212) 555-0177 (work fax), "
      "+44 20 7946 0958 (other)"]),
    ("android.vcf",
     b"BEGIN:VCARD\r\nVERSION:2.1\r\nN:Berg;Ola;;;\r\nFN:Ola Berg\r\n"
     b"TEL;CELL:+47 412 34 567\r\nTEL;WORK:+1-321-555-0199;ext=123\r\n"
     b"TEL;HOME;FAX:321-555-0166\r\nEND:VCARD\r\n",
     [dict(name="Ola Berg", work_area="321", work_exchange="555", work_line="0199",
           notes="+47 412 34 567 x123")],
     [":1: Ola Berg: +47 412 34 567: not a North American number, kept in the notes; "
      "+1-321-555-0199;ext=123: extension x123 kept in the notes; "
      "numbers left out: 321-555-0166 (home fax)"]),
    ("mail_4_0.vcf",
     b"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zo\xc3\xab Roux\r\n"
     b"TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+33-6-12-34-56-78\r\n"
     b"TEL;VALUE=uri;TYPE=work:tel:+1-212-555-0101\r\n"
     b"NOTE:a note that fills all 25\r\nEND:VCARD\r\n",
     [dict(name="Zo\u00eb Roux", work_area="212", work_exchange="555", work_line="0101",
           notes="a note that fills all 25")],
     [":1: Zo\u00eb Roux: +33-6-12-34-56-78: not a North American number, left out: no room"]),
]


def test_exports(binary, work):
    for name, data, entries, report in CASES:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        book = os.path.join(work, "book-" + name)
        result = telvora(binary, book, "import", path)
        lines = result.stderr.decode("utf-8", "replace").splitlines()
        want = [PREFIX + path + line for line in report]
        want.append(f"imported {len(entries)}, skipped 0, not imported 0")
        check(result.returncode == 0, f"{name}: exit {result.returncode} {lines!r}")
        check(lines == want, f"{name}: report\n  {lines!r}\nwanted\n  {want!r}")
        got = book_entries(read_book(book)) if result.returncode == 0 else []
        check(sorted(got, key=lambda e: e["name"]) == sorted(entries, key=lambda e: e["name"]),
              f"{name}: entries {got!r}")


def test_no_contact(binary, work):
    book = os.path.join(work, "book-none")
    cases = [
        ("junk.bin", bytes(range(256)) * 4,
         "it is neither vCard nor CSV with a header row this book reads"),
        ("headerless.tsv", b"Ann Lee\t407 555 0100\nBob Ek\t555 0101\n",
         "it is neither vCard nor CSV with a header row this book reads"),
        ("empty.csv", b"", "it is empty"),
        ("nameless.csv", b"name,home phone\n,407 555 0100\n", "no row has a name"),
    ]
    for name, data, why in cases:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        result = telvora(binary, book, "import", path)
        lines = result.stderr.decode("utf-8", "replace").splitlines()
        check(result.returncode == 1, f"{name}: exit {result.returncode}")
        check(lines[-2:] == [f"{PREFIX}{path}: no contact in it: {why}",
                             PREFIX + "nothing imported"], f"{name}: report {lines[-3:]!r}")
        check(not os.path.exists(os.path.join(book, "phone.dat")), f"{name}: a book written")


def test_blank_at_the_end(binary, work):
    source = os.path.join(work, "book-blank")
    os.makedirs(source)
    data = b"name,notes\n\"Ann Lee \",\"cut at a blank \"\n"
    check(telvora(binary, source, "import", "-", stdin=data).returncode == 0, "blank: import")
    exported = telvora(binary, source, "export", "--format", "csv")
    target = os.path.join(work, "book-blank-again")
    again = telvora(binary, target, "import", "-", stdin=exported.stdout)
    check(again.returncode == 0 and read_book(target) == read_book(source),
          f"blank: {book_entries(read_book(source))!r} came back as "
          f"{book_entries(read_book(target)) if again.returncode == 0 else again.stderr!r}")
    check(book_entries(read_book(source)) == [dict(name="Ann Lee ", notes="cut at a blank ")],
          f"blank: {book_entries(read_book(source))!r}")


def test_help(binary, work):
    usages = {
        "import": b"Usage: telvora [-d DIR] import [--dry-run] [--replace] FILE...\n",
        "export": b"Usage: telvora [-d DIR] export [--format vcard|csv] [-o FILE]\n",
        "find": b"Usage: telvora [-d DIR] find TEXT|--number DIGITS|--any TEXT [--format text|vcard|csv]\n",
        "sync": b"Usage: telvora [-d DIR] sync [--dry-run] [--allow-empty] FOLDER\n",
    }
    book = os.path.join(work, "book-help")
    for command, usage in usages.items():
        for words in ([command, "--help"], [command, "-h"], ["help", command]):
            result = telvora(binary, book, *words)
            check(result.returncode == 0 and result.stdout.startswith(usage) and
                  result.stderr == b"", f"{words}: {result.returncode} {result.stdout[:80]!r} "
                                        f"{result.stderr!r}")
    for words in (["help"], ["--help"]):
        result = telvora(binary, book, *words)
        check(result.returncode == 0 and result.stdout.startswith(b"Usage: telvora") and
              b"help [COMMAND]" in result.stdout, f"{words}: {result.returncode}")
    check(not os.path.exists(book), "help made the book's directory")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        test_exports(binary, work)
        test_no_contact(binary, work)
        test_blank_at_the_end(binary, work)
        test_help(binary, work)
    return finish("real_exports")


if __name__ == "__main__":
    sys.exit(main())
