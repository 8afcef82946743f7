#!/usr/bin/env python3
"""The 999 contacts of bench/tools_bench.sh, the same data in the form each program reads.

Every name is one of 27 given names and one of 37 family names, so each is in the book once;
three of them hold "Ada Ho", the search of the benchmark, and no other field does.
Writes into DIR: contacts.vcf (999 vCard 3.0 cards), contacts.csv (this program's CSV
columns), contacts-abook.csv (the same rows in the column order of abook's allcsv input)
and vdir/ (the same cards one to a file, the address book khard reads).
Usage: tools_bench_data.py DIR
"""
import os
import sys

GIVEN = ("Ada Alan Beth Carl Dora Emil Fay Gus Hana Ivan Jo Kurt Lena Max Nora Otto Pia "
         "Rex Sara Ted Una Vic Wes Xena Yuri Zoe Cleo").split()
FAMILY = ("Abbott Barker Cole Dunn Ellis Frost Gray Hale Holm Holt Hopper Irwin Jones Keane "
          "Lane Marsh Nash Olsen Page Quinn Reyes Stone Tate Upton Vance Wade Young Zeller "
          "Brandt Crane Drake Flynn Grant Knox Lowe Moss Price").split()
STREETS = "Elm Oak Pine Cedar Maple Birch Lake Park Hill River Mill Spring".split()
CITIES = [("Orlando", "FL", "328"), ("Tampa", "FL", "336"), ("Atlanta", "GA", "303"),
          ("Savannah", "GA", "314"), ("Charlotte", "NC", "282"), ("Mobile", "AL", "366")]
WORK_AREAS = ("321", "813", "404", "912", "704", "251")
NOTES = ("call after six", "prefers work number", "birthday in March",
         "met at a conference", "old school friend", "plumber who is quick", "dentist")


def contacts():
    for i, (given, family) in enumerate((g, f) for f in FAMILY for g in GIVEN):
        city, state, zip_head = CITIES[i % len(CITIES)]
        yield {
            "uid": f"tools-bench-{i:03d}",
            "given": given,
            "family": family,
            "name": f"{given} {family}",
            "street": f"{100 + i} {STREETS[i % len(STREETS)]} Street",
            "city": city,
            "state": state,
            "zip": f"{zip_head}{i % 100:02d}",
            "home": f"(407) 555-{i:04d}",
            "work": f"({WORK_AREAS[i % len(WORK_AREAS)]}) 555-{9999 - i:04d}",
            "notes": f"{NOTES[i % len(NOTES)]} {i}",
        }


def vcard(c):
    lines = ["BEGIN:VCARD", "VERSION:3.0", f"UID:{c['uid']}", f"FN:{c['name']}",
             f"N:{c['family']};{c['given']};;;",
             f"ADR;TYPE=HOME:;;{c['street']};{c['city']};{c['state']};{c['zip']};",
             f"TEL;TYPE=HOME,VOICE:{c['home']}", f"TEL;TYPE=WORK,VOICE:{c['work']}",
             f"NOTE:{c['notes'].replace(',', chr(92) + ',')}", "END:VCARD"]
    return "".join(line + "\r\n" for line in lines)


def csv_field(text):
    return f'"{text}"' if "," in text else text


def main():
    out = sys.argv[1]
    everyone = list(contacts())
    assert len(everyone) == 999
    os.makedirs(os.path.join(out, "vdir"))
    with open(os.path.join(out, "contacts.vcf"), "w", newline="") as cards:
        cards.write("".join(vcard(c) for c in everyone))
    for c in everyone:
        with open(os.path.join(out, "vdir", c["uid"] + ".vcf"), "w", newline="") as card:
            card.write(vcard(c))
    own = ("name", "street", "city", "state", "zip", "home", "work", "notes")
    with open(os.path.join(out, "contacts.csv"), "w", newline="") as rows:
        rows.write("name,street,city,state,zip,home_phone,work_phone,notes\r\n")
        rows.writelines(",".join(csv_field(c[k]) for k in own) + "\r\n" for c in everyone)
    # abook's allcsv: name, email, address, address2, city, state, zip, country, phone,
    # workphone, fax, mobile, nick, url, notes; it reads no header row.
    abook = ("name", "", "street", "", "city", "state", "zip", "", "home", "work", "", "",
             "", "", "notes")
    # Its lines end in LF alone: abook keeps the CR of CRLF in the last field.
    with open(os.path.join(out, "contacts-abook.csv"), "w", newline="") as rows:
        rows.writelines(",".join(csv_field(c[k]) if k else "" for k in abook) + "\n"
                        for c in everyone)


if __name__ == "__main__":
    main()
