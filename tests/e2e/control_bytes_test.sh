# Control bytes in phone.dat (CR, LF, BS, BEL, ESC, TAB, DEL) on the real terminal: the list
# of matches and the card show their code page 437 glyphs in their own cells, the rest of
# the screen stands where it stands for a book without them, and no bell goes out. A book
# directory with an escape sequence in its name is named in the words after a stop with
# that sequence as visible text.
source "$(dirname "$0")/lib.sh"

# make_book FILE PLAIN: the hostile book, or with PLAIN=1 the same with an X for every
# control byte.
make_book() {
  python3 - "$1" "$2" <<'PY'
import sys

path, plain = sys.argv[1], sys.argv[2] == "1"
LAYOUT = [(0, 25), (26, 25), (52, 25), (78, 15), (94, 5), (100, 3), (104, 3), (108, 4),
          (113, 3), (117, 3), (121, 4), (126, 25)]
ENTRIES = [
    [b"Ann\rSmith", b"1 Elm\nSt", b"Or\alando", b"Fl\b", b"3\r\n01", b"4\a7", b"\r55",
     b"01\n1", b"8\b3", b"5\x1b5", b"\t199", b"old\r\nfriend\a"],
    [b"Bob\nSmith"], [b"Cy\aSmith"], [b"Dee\bSmith"], [b"Eve\x1b[2JSmith"],
    [b"Tab\tSmith\x7f"],
]
data = bytearray(152 * 999)
for slot, fields in enumerate(ENTRIES):
    for (offset, _), value in zip(LAYOUT, fields):
        if plain:
            value = bytes(b"X"[0] if c < 32 or c == 127 else c for c in value)
        data[slot * 152 + offset] = len(value)
        data[slot * 152 + offset + 1:slot * 152 + offset + 1 + len(value)] = value
open(path, "wb").write(bytes(data))
PY
}

# shows BOOK NAME: the pane's text of the match list for "smith" and of the card of slot 1
# in $WORK/NAME.list and $WORK/NAME.card; the raw output in $WORK/NAME.raw.
shows() {
  start_at_menu "$1"
  tmux -L "$SOCKET" pipe-pane -o "cat >> $(printf '%q' "$WORK/$2.raw")"
  text "l"
  wait_for "What is the Name ?"
  text "smith"
  keys Enter
  wait_for "Which one ?"
  screen > "$WORK/$2.list"
  text "1"
  keys Enter
  wait_for "Press  P  to Print, Any Other Key to Continue"
  screen > "$WORK/$2.card"
  text "x"
  wait_for "What is the Name ?"
  keys Enter
  wait_for "Enter number"
  text "x"
  wait_for "Do you want to save the file ?"
  text "n"
  [ "$(wait_exit)" = 0 ] || fail "the session on $1 did not end with 0"
  end_program
}

mkdir -p "$WORK/hostile" "$WORK/plain"
make_book "$WORK/hostile/phone.dat" 0
make_book "$WORK/plain/phone.dat" 1
shows "$WORK/hostile" hostile
shows "$WORK/plain" plain

# Each screen is the plain one with the glyph of a control byte for each X that stands
# for one: nothing moved, wrapped or blanked.
python3 - "$WORK" <<'PY' || fail "the glyphs are not where the plain book has its X"
import sys

work = sys.argv[1]
GLYPHS = {c: bytes([c]).decode("cp437") for c in range(32)}
GLYPHS.update({0x0D: "\u266a", 0x0A: "\u25d9", 0x07: "\u2022", 0x08: "\u25d8", 0x1B: "\u2190",
               0x09: "\u25cb", 0x7F: "\u2302"})
SHOWN = set(GLYPHS[c] for c in (0x0D, 0x0A, 0x07, 0x08, 0x1B, 0x09, 0x7F))
ok = True
for screen, glyph_count in (("list", 7), ("card", 15)):
    hostile = open(f"{work}/hostile.{screen}", encoding="utf-8").read().split("\n")
    plain = open(f"{work}/plain.{screen}", encoding="utf-8").read().split("\n")
    found = 0
    if len(hostile) != len(plain):
        print(f"{screen}: {len(hostile)} rows instead of {len(plain)}")
        ok = False
    for row, (a, b) in enumerate(zip(hostile, plain), 1):
        if len(a) != len(b):
            print(f"{screen} row {row}: {a!r} against {b!r}")
            ok = False
            continue
        for column, (x, y) in enumerate(zip(a, b), 1):
            if x == y:
                continue
            if y == "X" and x in SHOWN:
                found += 1
            else:
                print(f"{screen} row {row} column {column}: {x!r} where the plain book has {y!r}")
                ok = False
    if found != glyph_count:
        print(f"{screen}: {found} glyphs instead of {glyph_count}")
        ok = False
sys.exit(0 if ok else 1)
PY

grep -qF "  1  Ann♪Smith" "$WORK/hostile.list" || fail "the list does not show CR as ♪: $(cat "$WORK/hostile.list")"
grep -qF "  2  Bob◙Smith" "$WORK/hostile.list" || fail "the list does not show LF as ◙"
grep -qF "  3  Cy•Smith" "$WORK/hostile.list" || fail "the list does not show BEL as •"
grep -qF "  5  Eve←[2JSmith" "$WORK/hostile.list" || fail "the list does not show ESC as ←"
grep -qF "Or•lando, Fl◘  3♪◙01" "$WORK/hostile.card" || fail "the card's address line: $(cat "$WORK/hostile.card")"
grep -qF "4•7-♪55-01◙1" "$WORK/hostile.card" || fail "the card's home number"
grep -qF "old♪◙friend•" "$WORK/hostile.card" || fail "the card's notes"
# The raw output held the list and the card, and never a bell.
grep -qF "Ann♪Smith" "$WORK/hostile.raw" || fail "the raw output was not captured"
! grep -q $'\a' "$WORK/hostile.raw" || fail "a bell went to the terminal"
! grep -q $'\a' "$WORK/plain.raw" || fail "a bell went to the terminal for the plain book"

# --- A directory named with a screen clear: the stop's words name it with the escape as
# text (a raw one would have cleared the stop line away).
DIR="$WORK/dir"$'\e[2J\a'
mkdir -p "$DIR"
head -c 100 /dev/zero > "$DIR/phone.hlp"  # a help file of one's own, too short
start_at_menu "$DIR"
keys F1
[ "$(wait_exit)" = 100 ] || fail "a short phone.hlp: not error 100"
tmux -L "$SOCKET" capture-pane -p -J > "$WORK/stop.txt"
grep -qF "Runtime error 100 at " "$WORK/stop.txt" || fail "no stop line: $(cat "$WORK/stop.txt")"
grep -qF "The help file $WORK/dir\\x1b[2J\\x07/phone.hlp is shorter than it should be" "$WORK/stop.txt" ||
  fail "the words do not name the directory with visible escapes: $(cat "$WORK/stop.txt")"
end_program
echo "PASS"
