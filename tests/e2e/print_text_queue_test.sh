# P prints the whole book through a private CUPS scheduler to a queue with a driver
# (cups-filters' Generic PDF Printer) on a socket listener: the job reaches the printer as
# one PDF document whose text holds every card line, code page 437 letters and lines as
# UTF-8, with a new page after every ninth card; the form feed question's Y sends nothing,
# since the job has ended its page.
#
# The PDF's text is written in glyph numbers of an embedded font without a ToUnicode map
# (pdftotext cannot read it), so print_pdf_text.py reads each glyph back through the
# font's own character map (python3-fonttools, a Debian package for the system's python3).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_lib.sh"

SYSTEM_PYTHON=/usr/bin/python3
"$SYSTEM_PYTHON" -c "import fontTools" 2>/dev/null ||
  fail "fontTools is missing for $SYSTEM_PYTHON (package python3-fonttools)"

start_cups
add_default_queue letters "Generic PDF Printer"

# Ten entries: nine cards fill the first page, the tenth starts the second. Names and notes
# hold code page 437 letters and line drawing; the expected text is what they stand for.
BOOK="$WORK/book"
mkdir -p "$BOOK"
python3 - "$BOOK/phone.dat" "$WORK/expected.txt" <<'PY'
import sys

LAYOUT = [(0, 25), (26, 25), (52, 25), (78, 15), (94, 5), (100, 3), (104, 3), (108, 4),
          (113, 3), (117, 3), (121, 4), (126, 25)]
entries = []
for n in range(1, 11):
    name = b"M\x81ller %02d, Jos\x82" % n
    notes = b"\xc9\xcd\xbb 50 \x9c caf\x82" if n % 2 else b""
    work = (b"800", b"555", b"%04d" % n) if n == 10 else (b"", b"", b"")
    entries.append([name, b"%d Oak Lane" % n, b"Orlando", b"FL", b"32801", b"321", b"555",
                    b"1%03d" % n, *work, notes])
book = bytearray(999 * 152)
for slot, entry in enumerate(entries):
    for (offset, capacity), value in zip(LAYOUT, entry):
        start = slot * 152 + offset
        book[start] = len(value)
        book[start + 1:start + 1 + len(value)] = value
open(sys.argv[1], "wb").write(bytes(book))


def card(e):
    text = lambda b: b.decode("cp437")
    work = "-".join(text(p) for p in e[8:11]) if e[8] else "--"
    return ["Name       " + text(e[0]), "Address    " + text(e[1]),
            "           %s, %s  %s" % (text(e[2]), text(e[3]), text(e[4])),
            "Phone #    %s-%s-%s  Work: %s" % (text(e[5]), text(e[6]), text(e[7]), work),
            "Notes      " + text(e[11])]


# Each page's card lines (the blank first line of each card leaves no text).
pages = [[line for e in entries[:9] for line in card(e)], [line for line in card(entries[9])]]
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\f".join("".join(line.strip() + "\n" for line in page) for page in pages))
PY

start_at_menu "$BOOK" "${CUPS_ENV[@]}"
text "P"
wait_for "Do you want to Print ALL phone numbers ?"
text "Y"
wait_for "Do you want a Form Feed ?"
wait_received 1
text "Y"
wait_for "Enter number"
wait_queue_empty
jobs=$(cups_client lpstat -W completed -o letters | wc -l)
[ "$jobs" = "1" ] || fail "$jobs jobs instead of one: $(cups_client lpstat -W completed -o)"
[ "$(received_jobs)" = "1" ] || fail "the printer received $(received_jobs) connections"

job="$LISTENER_DIR/job-1.bin"
grep -qa "^%PDF-" "$job" || fail "the job is no PDF: $(head -c 200 "$job" | od -c | head -5)"
"$SYSTEM_PYTHON" "$(dirname "$0")/print_pdf_text.py" "$job" > "$WORK/printed.txt" ||
  fail "the PDF's text could not be read"
# Lines compared without the blanks around them: the filter places the text on the page.
python3 - "$WORK/printed.txt" "$WORK/expected.txt" <<'PY' || fail "the printed text differs"
import sys

def pages(path):
    text = open(path, encoding="utf-8").read()
    return [[line.strip() for line in page.split("\n") if line.strip()]
            for page in text.split("\f")]

printed, expected = pages(sys.argv[1]), pages(sys.argv[2])
if printed != expected:
    print("printed:", printed, "\nexpected:", expected, file=sys.stderr)
    sys.exit(1)
PY
echo "PDF job: $(stat -c %s "$job") bytes for 10 cards"

text "X"
wait_for "Do you want to save the file ?"
text "N"
code=$(wait_exit)
[ "$code" = "0" ] || fail "exit code $code"
echo "PASS"
