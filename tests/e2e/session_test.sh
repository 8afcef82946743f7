# A whole session in the terminal: three entries typed with E, one looked up by part of
# its name with L, its city changed through the address sub-menu with U, B, B, another
# deleted with D after two yes answers, then X and Y. phone.dat must then hold exactly the
# two remaining entries, the changed city included, and free records of zeros after them.
source "$(dirname "$0")/lib.sh"

BOOK="$WORK/book"
start_at_menu "$BOOK"

enter_entry "Zoe Baker" "12 Oak Lane" "Orlando" "Fla" "32801" "3215551234" "" "next door"
enter_entry "Adam Smith" "9 Elm St" "Tampa" "FL" "33601" "8135550000" "" ""
enter_entry "Mary Jones" "4 Bay Rd" "Miami" "FL" "33101" "3055551111" "" "work late"
# Sorted by name: 1 Adam Smith, 2 Mary Jones, 3 Zoe Baker.

# L: part of a name, in small letters, lists the entry with its slot number.
wait_for "Enter number"
text "L"
wait_for "What is the Name ?"
text "smi"
keys Enter
wait_for "Names Found"
wait_for "  1  Adam Smith"
screen | grep -qF "Mary Jones" && fail "the list shows a name that does not match"
wait_for "Which one ?"
text "1"
keys Enter
wait_for "Press  P  to Print, Any Other Key to Continue"
screen | grep -qF "Name           Adam Smith" || fail "the card does not show Adam Smith"
text "x"
wait_for "What is the Name ?"
keys Enter

# U, B, B: the city of Mary Jones becomes Key West.
wait_for "Enter number"
text "U"
name_search "jones" "2"
wait_for "Update Menu"
text "B"
wait_for "Change which :"
text "B"
wait_for "What is the City ?"
keys BSpace BSpace BSpace BSpace BSpace
text "Key West"
keys Enter
wait_for "Change which :"
screen | grep -qF "Key West, FL  33101" || fail "the card does not show the new city"
text "X"
wait_for "Update Menu"
text "X"
wait_for "What is the Name ?"
keys Enter

# D: Zoe Baker goes after two yes answers.
wait_for "Enter number"
text "D"
name_search "baker" "3"
wait_for "Delete this number ?"
screen | grep -qF "Zoe Baker" || fail "the delete card does not show Zoe Baker"
delete_confirmed

exit_saving

python3 - "$BOOK/phone.dat" <<'PY' || fail "phone.dat does not hold what the session left"
import sys

OFFSETS = [(0, 25), (26, 25), (52, 25), (78, 15), (94, 5), (100, 3), (104, 3), (108, 4),
           (113, 3), (117, 3), (121, 4), (126, 25)]
ENTRIES = [
    ["Adam Smith", "9 Elm St", "Tampa", "FL", "33601", "813", "555", "0000", "", "", "", ""],
    ["Mary Jones", "4 Bay Rd", "Key West", "FL", "33101", "305", "555", "1111", "", "", "",
     "work late"],
]

def record(values):
    data = bytearray(152)
    for (offset, capacity), value in zip(OFFSETS, values):
        raw = value.encode("ascii")
        assert len(raw) <= capacity
        data[offset] = len(raw)
        data[offset + 1:offset + 1 + len(raw)] = raw
    return bytes(data)

expected = b"".join(record(e) for e in ENTRIES) + bytes(152 * (999 - len(ENTRIES)))
data = open(sys.argv[1], "rb").read()
if data != expected:
    print(f"phone.dat: {len(data)} bytes, {len(expected)} expected")
    for slot in range(min(len(data), len(expected)) // 152):
        got, want = data[slot * 152:(slot + 1) * 152], expected[slot * 152:(slot + 1) * 152]
        if got != want:
            print(f"record {slot + 1}: {got!r}\n  instead of {want!r}")
    sys.exit(1)
PY
echo "PASS"
