# P prints the whole book through a private CUPS scheduler to a raw socket queue; the
# bytes that reach the printer's socket are the cards, unchanged, in one job that has come
# out before the form feed question is asked; the form feed is a job of its own. Then the
# same queue rejecting jobs, and no queue at all, are told in a window (the golden screen
# tests/golden/print_fault_not_accepting.txt for the first), the program goes on, and once
# the queue takes jobs again the next print comes out whole.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_lib.sh"

# libcups is loaded only when printing starts.
if ldd "$BIN" | grep -q libcups; then fail "the program is linked with libcups"; fi

start_cups
add_default_queue cards

BOOK="$WORK/book"
mkdir -p "$BOOK"
# Three entries in name order; the third name holds a code page 437 letter (0x81).
python3 - "$BOOK/phone.dat" <<'PY'
import sys

LAYOUT = [(0, 25), (26, 25), (52, 25), (78, 15), (94, 5), (100, 3), (104, 3), (108, 4),
          (113, 3), (117, 3), (121, 4), (126, 25)]
ENTRIES = [
    [b"Adams, Ann", b"12 Oak Lane", b"Orlando", b"Fla", b"32801", b"321", b"555", b"1234",
     b"", b"", b"", b"next door"],
    [b"Baker, Bob", b"", b"Miami", b"FL", b"33101", b"813", b"555", b"1111", b"800", b"555",
     b"2222", b""],
    [b"M\x81ller, Max", b"4 Bay Rd", b"", b"", b"", b"", b"", b"", b"", b"", b"", b""],
]
book = bytearray(999 * 152)
for slot, entry in enumerate(ENTRIES):
    for (offset, capacity), value in zip(LAYOUT, entry):
        start = slot * 152 + offset
        book[start] = len(value)
        book[start + 1:start + 1 + len(value)] = value
open(sys.argv[1], "wb").write(bytes(book))
PY

cat > "$WORK/expected.bin.py" <<'PY'
import sys

I = b" " * 20
cards = [
    b"",
    I + b"Name       Adams, Ann",
    I + b"Address    12 Oak Lane",
    I + b"           Orlando, Fla  32801",
    I + b"Phone #    321-555-1234  Work: --",
    I + b"Notes      next door",
    b"",
    I + b"Name       Baker, Bob",
    I + b"Address    ",
    I + b"           Miami, FL  33101",
    I + b"Phone #    813-555-1111  Work: 800-555-2222",
    I + b"Notes      ",
    b"",
    I + b"Name       M\x81ller, Max",
    I + b"Address    4 Bay Rd",
    I + b"           ,   ",
    I + b"Phone #    --  Work: --",
    I + b"Notes      ",
]
open(sys.argv[1], "wb").write(b"".join(line + b"\r\n" for line in cards))
PY
python3 "$WORK/expected.bin.py" "$WORK/expected.bin"
printf '\f\r\n' > "$WORK/form_feed.bin"

# The first run: P, Y; the cards' job is finished while the question waits; a Y sends the
# form feed after it.
start_program "$BOOK" "${CUPS_ENV[@]}"
wait_for "Telvora"
text " "
wait_for "Enter number"
text "P"
wait_for "Do you want to Print ALL phone numbers ?"
text "Y"
wait_for "Do you want a Form Feed ?"
wait_received 1
cmp "$WORK/expected.bin" "$LISTENER_DIR/job-1.bin" ||
  fail "printed bytes differ: $(od -c "$LISTENER_DIR/job-1.bin" | head -20)"
text "Y"
wait_for "Enter number"
wait_queue_empty
wait_received 2
received=$(received_jobs)
[ "$received" = "2" ] || fail "the printer received $received connections instead of two jobs"
cmp "$WORK/form_feed.bin" "$LISTENER_DIR/job-2.bin" ||
  fail "the form feed job differs: $(od -c "$LISTENER_DIR/job-2.bin" | head -5)"
text "X"
wait_for "Do you want to save the file ?"
text "N"
code=$(wait_exit)
[ "$code" = "0" ] || fail "exit code $code after the first run"
expect_terminal_restored

# The second run: the queue rejects jobs, so the first card line fails; the window says so
# and any key goes back to the menu, the program still running.
cups_client cupsreject cards
tmux -L "$SOCKET" kill-server 2>/dev/null
rm -f "$WORK/exit.code" "$WORK/stty.before" "$WORK/stty.after"
cp "$BOOK/phone.dat" "$WORK/book.before"
start_program "$BOOK" "${CUPS_ENV[@]}"
wait_for "Telvora"
text " "
wait_for "Enter number"
text "p"
wait_for "Do you want to Print ALL phone numbers ?"
text "y"
wait_for "Press Any Key to Continue"
expect_golden_text print_fault_not_accepting
[ -s "$WORK/exit.code" ] && fail "the program ended with the queue rejecting jobs"
[ "$(received_jobs)" = "2" ] || fail "the rejected run reached the printer"
text " "
wait_for "Enter number"

# The queue takes jobs again: the next print comes out whole, in one job.
cups_client cupsaccept cards
text "p"
wait_for "Do you want to Print ALL phone numbers ?"
text "y"
wait_for "Do you want a Form Feed ?"
wait_received 3
cmp "$WORK/expected.bin" "$LISTENER_DIR/job-3.bin" ||
  fail "the print after the fault differs: $(od -c "$LISTENER_DIR/job-3.bin" | head -20)"
text "n"
wait_for "Enter number"

# No queue at all: the window names the default queue that is missing.
cups_client lpadmin -x cards
text "p"
wait_for "Do you want to Print ALL phone numbers ?"
text "y"
wait_for "Press Any Key to Continue"
screen | grep -qF "no print queue is set up" || fail "no words for the missing queue"
screen | grep -qF "Cards sent to the printer: 0 of 3." || fail "no count of the cards sent"
screen | grep -qF "For reference: error 152 at 0401:0001." || fail "no reference for the missing queue"
text " "
wait_for "Enter number"
text "X"
wait_for "Do you want to save the file ?"
text "N"
code=$(wait_exit)
[ "$code" = "0" ] || fail "exit code $code after the printer faults"
expect_terminal_restored
[ "$(received_jobs)" = "3" ] || fail "the printer received $(received_jobs) connections, not 3"
cmp -s "$BOOK/phone.dat" "$WORK/book.before" || fail "the book was changed"
[ -e "$BOOK/phone.sav" ] && fail "a phone.sav after the printer faults"

echo "PASS"
