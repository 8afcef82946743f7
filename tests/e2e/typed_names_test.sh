# Names with accented letters typed on a UTF-8 terminal: the screen shows them as typed and
# phone.dat holds each letter as its code page 437 byte. A refused answer at "Which one ? "
# is blanked before the next one is read.
source "$(dirname "$0")/lib.sh"

BOOK="$WORK/book"
start_at_menu "$BOOK"

enter_entry "José Garcia" "1 Calle Mayor" "" "" "32801" "3215551234" "" "señor"
enter_entry "Müller, Hans" "Hauptstraße 5" "" "" "32801" "3215555678" "" ""
# Sorted by name: 1 José Garcia, 2 Müller, Hans.

wait_for "Enter number"
text "L"
wait_for "What is the Name ?"
text "mül"
keys Enter
wait_for "Names Found"
wait_for "  2  Müller, Hans"
screen | grep -qF "José Garcia" && fail "the list shows a name that does not match"
wait_for "Which one ?"
text "1000"
keys Enter
text "2"
wait_for "Which one ? 2"
screen | grep -qE "Which one \? 2 *$" || fail "the refused answer was not blanked"
keys Enter
wait_for "Press  P  to Print, Any Other Key to Continue"
screen | grep -qF "Name           Müller, Hans" || fail "the card does not show Müller, Hans"
screen | grep -qF "Address        Hauptstraße 5" || fail "the card does not show the street"
text "x"
wait_for "What is the Name ?"
keys Enter

exit_saving

python3 - "$BOOK/phone.dat" <<'PY' || fail "phone.dat does not hold the code page 437 bytes"
import sys

data = open(sys.argv[1], "rb").read()
EXPECTED = [  # (offset, bytes) of the first two records
    [(0, b"Jos\x82 Garcia"), (26, b"1 Calle Mayor"), (126, b"se\xa4or")],
    [(0, b"M\x81ller, Hans"), (26, b"Hauptstra\xe1e 5")],
]
ok = True
for slot, fields in enumerate(EXPECTED):
    record = data[slot * 152:(slot + 1) * 152]
    for offset, wanted in fields:
        got = record[offset + 1:offset + 1 + record[offset]]
        if got != wanted:
            print(f"record {slot} offset {offset}: {got!r} instead of {wanted!r}")
            ok = False
sys.exit(0 if ok else 1)
PY
echo "PASS"
