#!/usr/bin/env bash
# telvora sync against the real engine and a real server: the book, its vdir, vdirsyncer
# and a private Radicale. What the book does reaches the server, what is done on the server
# (through a second vdirsyncer pair on its own folder) reaches the book: additions, changes
# and removals on each side, a change on both sides with its conflict copy, a contact with
# an e-mail address and a photo edited in the book that keeps both on the server, and its
# renames, in the book (the card keeps all it had) and on the server.
# Run as: bash sync_carddav_test.sh BINARY HELP_FILE BUILD_DIR
HERE=$(dirname "$(readlink -f "$0")")
source "$HERE/../e2e/lib.sh"
source "$HERE/carddav_lib.sh"

BOOK="$WORK/book"
mkdir -p "$BOOK"

# telvora sync of the book with $VDIR; its report in $REPORT. Fails on an exit code that is
# not $1 (default 0).
REPORT=""
book_sync() {
  local want=${1:-0} code=0
  REPORT=$("$BIN" -d "$BOOK" sync "$VDIR" 2>&1 >/dev/null) || code=$?
  [ "$code" = "$want" ] || fail "telvora sync: exit code $code, not $want: $REPORT"
}
# Fails unless the report of the last sync holds each TEXT given.
reported() {
  local text
  for text in "$@"; do
    grep -qF -- "$text" <<<"$REPORT" || fail "the sync did not report '$text': $REPORT"
  done
}
# The line of the entries found for TEXT ("" where none).
book_find() { "$BIN" -d "$BOOK" find "$1" 2>/dev/null; }
# An entry written into the book by telvora import --replace (a change made in the book).
book_replace() {
  printf '%s' "$1" > "$WORK/replace.vcf"
  "$BIN" -d "$BOOK" import --replace "$WORK/replace.vcf" 2>/dev/null ||
    fail "import --replace failed"
}
# The server's card with FN $1, unfolded, without CR.
served_by_name() {
  local uid
  uid=$(server_contacts | awk -F '\t' -v name="$1" '$2 == name { print $1 }') ||
    fail "server_contacts"
  [ -n "$uid" ] || fail "no card named $1 on the server: $(server_contacts)"
  server_card "$uid" | tr -d '\r' | sed -e ':a' -e '$!N' -e 's/\n[ \t]//' -e 'ta' -e 'P' -e 'D'
}
# Fails unless the server's card with FN $1 holds each line given after it, whole.
served_with() {
  local name=$1 card line
  shift
  card=$(served_by_name "$name") || fail "no card of $name from the server"
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$card" || fail "not in $name's card on the server: $line; the card: $card"
  done
}

start_carddav
setup_pairs

# An entry added in the book (typed into the full-screen program) reaches the server.
start_at_menu "$BOOK"
enter_entry "Ann Lee" "1 Elm St" "Orlando" "FL" "32801" "4075550100" "" "neighbour"
# Dee stays to the end: a side left with no contact at all is refused (by vdirsyncer too)
# unless asked for.
enter_entry "Dee Fox" "" "" "" "" "3215550400" "" ""
exit_saving
end_program
book_sync
reported 'folder: added telvora-' \
  'book: added 0, changed 0, removed 0; folder: added 2, changed 0, removed 0; conflicts 0; not synced 0'
sync_book
served_with "Ann Lee" 'TEL;TYPE=HOME,VOICE:(407) 555-0100' 'ADR;TYPE=HOME:;;1 Elm St;Orlando;FL;32801;'

# A contact added on the server, with an e-mail address, a photo, a birthday and an
# organisation the book cannot hold, reaches the book.
photo='PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBQUFBQUFBwoIBwcHBwoLCwsLCw0NDQ0NDQ4ODg4OEBAQEBAQEBAQEBD/2Q=='
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:server-bob\r\nFN:Bob Ray\r\nN:Ray;Bob;;;\r\nTEL;TYPE=CELL:+1 352 555 0200\r\nEMAIL;TYPE=INTERNET:bob@example.org\r\nBDAY:1970-01-01\r\nORG:Acme\r\n%s\r\nEND:VCARD\r\n' \
  "$photo" > "$WORK/bob.vcf"
put_on_server "$WORK/bob.vcf"
sync_book
book_sync
reported 'book: added "Bob Ray" from '
found=$(book_find "Bob")
[ "$found" = $'Bob Ray\t(352) 555-0200\t\t' ] || fail "Bob in the book: [$found]"

# A change on each side: Ann's number in the book, Bob's on the server.
book_replace $'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nADR;TYPE=HOME:;;1 Elm St;Orlando;FL;32801;\r\nTEL;TYPE=HOME:(407) 555-0199\r\nNOTE:neighbour\r\nEND:VCARD\r\n'
bob_view=$(card_file "$SERVER_VIEW" server-bob)
sed -i 's/+1 352 555 0200/+1 352 555 0222/' "$bob_view"
sync_view
sync_book
book_sync
reported 'folder: changed ' 'book: changed "Bob Ray" from '
sync_book
served_with "Ann Lee" 'TEL;TYPE=HOME,VOICE:(407) 555-0199'
found=$(book_find "Bob")
[ "$found" = $'Bob Ray\t(352) 555-0222\t\t' ] || fail "Bob's new number in the book: [$found]"

# Bob's notes written in the book: on the server his e-mail address, photo and birthday are
# as they were, and his number keeps its type.
book_replace $'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Ray\r\nTEL:(352) 555-0222\r\nNOTE:plays chess\r\nEND:VCARD\r\n'
book_sync
reported 'folder: changed '
sync_book
served_with "Bob Ray" 'NOTE:plays chess' 'EMAIL;TYPE=INTERNET:bob@example.org' 'BDAY:1970-01-01' \
  "$photo" 'TEL;TYPE=CELL:+1 352 555 0222' 'UID:server-bob'

# A change on both sides: the book's version wins on the server, the server's is kept
# beside the card in the book's folder as a .conflict copy (which vdirsyncer leaves alone).
bob_view=$(card_file "$SERVER_VIEW" server-bob)
sed -i 's/NOTE:plays chess/NOTE:plays go/' "$bob_view"
sync_view
book_replace $'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Ray\r\nTEL:(352) 555-0222\r\nNOTE:plays bridge\r\nEND:VCARD\r\n'
sync_book
book_sync
reported 'conflict: "Bob Ray" changed in the book and in ' 'conflicts 1'
bob_file=$(card_file "$VDIR" server-bob)
[ -f "$bob_file.conflict" ] || fail "no conflict copy beside $bob_file: $(ls -a "$VDIR")"
grep -qF 'NOTE:plays go' "$bob_file.conflict" || fail "the copy: $(cat "$bob_file.conflict")"
sync_book
# The book's version is on the server, and the e-mail address is still there.
served_with "Bob Ray" 'NOTE:plays bridge' 'EMAIL;TYPE=INTERNET:bob@example.org'
[ "$(server_contacts | wc -l)" = 3 ] || fail "the conflict copy reached the server: $(server_contacts)"
book_sync
reported 'book: added 0, changed 0, removed 0; folder: added 0, changed 0, removed 0; conflicts 0; not synced 0'

# Bob renamed in the book (Update, Name): the server's card is renamed, and keeps its UID,
# e-mail address, photo, birthday and organisation; no card is removed or made.
start_at_menu "$BOOK"
text "U"
name_search "ray" "2"
wait_for "Update Menu"
text "A"
wait_for "What is the Name ?"
keys BSpace BSpace BSpace
text "Roe"
keys Enter
wait_for "Update Menu"
text "X"
wait_for "What is the Name ?"
keys Enter
exit_saving
end_program
book_sync
reported '(renamed from "Bob Ray")' \
  'book: added 0, changed 0, removed 0; folder: added 0, changed 1, removed 0; conflicts 0; not synced 0'
sync_book
served_with "Bob Roe" 'N:Roe;Bob;;;' 'UID:server-bob' 'EMAIL;TYPE=INTERNET:bob@example.org' \
  'BDAY:1970-01-01' 'ORG:Acme' "$photo" 'NOTE:plays bridge' 'TEL;TYPE=CELL:+1 352 555 0222'
[ "$(server_contacts | wc -l)" = 3 ] || fail "the rename made or removed a card: $(server_contacts)"

# Renamed back on the server: the entry is renamed, nothing else changes.
bob_view=$(card_file "$SERVER_VIEW" server-bob)
sed -i 's/^FN:Bob Roe/FN:Bob Ray/' "$bob_view"
sync_view
sync_book
book_sync
reported 'book: changed "Bob Roe" to "Bob Ray" from ' \
  'book: added 0, changed 1, removed 0; folder: added 0, changed 0, removed 0; conflicts 0; not synced 0'
found=$(book_find "Bob")
[ "$found" = $'Bob Ray\t(352) 555-0222\t\t' ] || fail "Bob renamed back in the book: [$found]"

# A removal on each side: Bob removed on the server leaves the book; Ann deleted in the
# full-screen program leaves the server.
remove_from_server server-bob
sync_book
book_sync
reported 'book: removed "Bob Ray"'
[ -z "$(book_find "Bob")" ] || fail "Bob is still in the book"
start_at_menu "$BOOK"
text "D"
name_search "lee" "1"
delete_confirmed
exit_saving
end_program
book_sync
reported 'folder: removed '
sync_book
contacts=$(server_contacts) || fail "server_contacts"
[ "$(cut -f 2 <<<"$contacts")" = "Dee Fox" ] || fail "the server holds: $contacts"

echo "sync with CardDAV: ok"
