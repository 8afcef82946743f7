# A new user types three entries with E, exits with X and Y; phone.dat then holds exactly
# those entries, sorted by name, and every other record is free.
source "$(dirname "$0")/lib.sh"

BOOK="$WORK/book"
start_at_menu "$BOOK"

enter_entry "Zoe Baker" "12 Oak Lane" "" "" "32801" "3215551234" "" "next door"
enter_entry "Adam Smith" "9 Elm St" "Tampa" "FL" "33601" "+5550000" "" ""
enter_entry "Mary Jones" "4 Bay Rd" "Miami" "FL" "33101" "8135551111" "8005552222" "work late"

exit_saving

python3 - "$BOOK/phone.dat" <<'PY' || fail "phone.dat does not hold the three entries"
import sys

FIELDS = [("Name", 0, 25), ("Street", 26, 25), ("City", 52, 25), ("State", 78, 15),
          ("Zip", 94, 5), ("PhoneArea", 100, 3), ("PhoneExchange", 104, 3),
          ("PhoneLine", 108, 4), ("WorkArea", 113, 3), ("WorkExchange", 117, 3),
          ("WorkLine", 121, 4), ("Notes", 126, 25)]
EXPECTED = [
    ["Adam Smith", "9 Elm St", "Tampa", "FL", "33601", "407", "555", "0000", "", "", "", ""],
    ["Mary Jones", "4 Bay Rd", "Miami", "FL", "33101", "813", "555", "1111", "800", "555",
     "2222", "work late"],
    ["Zoe Baker", "12 Oak Lane", "Orlando", "Fla", "32801", "321", "555", "1234", "", "", "",
     "next door"],
]

data = open(sys.argv[1], "rb").read()
ok = True
if len(data) != 999 * 152:
    print(f"phone.dat is {len(data)} bytes, not {999 * 152}")
    sys.exit(1)
for slot in range(999):
    record = data[slot * 152:(slot + 1) * 152]
    values = []
    for name, offset, capacity in FIELDS:
        length = record[offset]
        if length > capacity:
            print(f"record {slot}: {name} length {length} over {capacity}")
            ok = False
        values.append(record[offset + 1:offset + 1 + min(length, capacity)].decode("latin-1"))
    wanted = EXPECTED[slot] if slot < len(EXPECTED) else [""] * 12
    if values != wanted:
        print(f"record {slot}: {values} instead of {wanted}")
        ok = False
sys.exit(0 if ok else 1)
PY
echo "PASS"
