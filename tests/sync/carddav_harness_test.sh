#!/usr/bin/env bash
# The CardDAV harness itself: a private Radicale and two vdirsyncer pairs on one address
# book. A card written into the book's folder reaches the server and the second folder; an
# edit made in the second folder comes back to the first; a removal in the first is gone
# from the second. Run as: bash carddav_harness_test.sh BINARY HELP_FILE BUILD_DIR
HERE=$(dirname "$(readlink -f "$0")")
source "$HERE/../e2e/lib.sh"
source "$HERE/carddav_lib.sh"

# Only the harness is tested here: the screen that lib.sh's fail shows has nothing to say.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

card() {  # UID FN TEL, FN escaped as vCard text
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:%s\r\nN:;%s;;;\r\nTEL;TYPE=HOME:%s\r\nEND:VCARD\r\n' \
    "$1" "$2" "$2" "$3"
}

start_carddav
setup_pairs
[ "$(server_contacts)" = "" ] || fail "a new address book is not empty: $(server_contacts)"

# A card in folder A reaches the server and folder B.
card harness-1 $'Jos\xc3\xa9 M\xc3\xbcller' "(407) 555-0142" > "$VDIR/harness-1.vcf"
card harness-2 'Smith\, John' "(407) 555-0100" > "$VDIR/harness-2.vcf"
sync_book
# The server itself answers with the cards (a GET of the address book gives them all).
carddav_curl "$CARDDAV_URL" | tr -d '\r' | grep -c '^UID:harness-[12]$' | grep -qx 2 ||
  fail "the server does not hold the cards: $(carddav_curl "$CARDDAV_URL")"
contacts=$(server_contacts) || fail "server_contacts"
expected=$(printf 'harness-1\tJos\xc3\xa9 M\xc3\xbcller\nharness-2\tSmith, John')
[ "$contacts" = "$expected" ] || fail "on the server: [$contacts], not [$expected]"
served=$(server_card harness-1) || fail "server_card harness-1"
grep -qF "TEL;TYPE=HOME:(407) 555-0142" <<<"$served" || fail "card read back: $served"
[ -n "$(card_file "$SERVER_VIEW" harness-1)" ] || fail "harness-1 is not in folder B"

# Edited in B, it reaches A.
file_b=$(card_file "$SERVER_VIEW" harness-1)
sed -i 's/555-0142/555-0199/' "$file_b"
sync_view
sync_book
file_a=$(card_file "$VDIR" harness-1)
[ -n "$file_a" ] || fail "harness-1 left folder A"
grep -qF "555-0199" "$file_a" || fail "the edit made in B is not in A: $(cat "$file_a")"

# A card put on the server through B reaches A.
card harness-3 "Acme Plumbing" "(212) 555-1234" > "$WORK/harness-3.vcf"
put_on_server "$WORK/harness-3.vcf"
carddav_curl "$CARDDAV_URL" | tr -d '\r' | grep -qx 'UID:harness-3' ||
  fail "harness-3 is not on the server"
sync_book
[ -n "$(card_file "$VDIR" harness-3)" ] || fail "a card put on the server is not in A"

# Removed in A, it is gone from the server and from B.
rm -f "$(card_file "$VDIR" harness-2)"
sync_book
contacts=$(server_contacts) || fail "server_contacts"
expected=$(printf 'harness-1\tJos\xc3\xa9 M\xc3\xbcller\nharness-3\tAcme Plumbing')
[ "$contacts" = "$expected" ] || fail "after the removal: [$contacts], not [$expected]"
[ -z "$(card_file "$SERVER_VIEW" harness-2)" ] || fail "harness-2 is still in folder B"

# Removed on the server through B, it is gone from A.
remove_from_server harness-3
sync_book
[ -z "$(card_file "$VDIR" harness-3)" ] || fail "harness-3 is still in folder A"

# The server stops by its pid, and nothing of it is left.
pid=$CARDDAV_PID
stop_carddav
! kill -0 "$pid" 2>/dev/null || fail "Radicale $pid is still running"
echo "carddav harness: ok"
