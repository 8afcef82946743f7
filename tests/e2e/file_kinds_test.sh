# phone.dat and phone.hlp must be regular files (or symbolic links to one). A FIFO, a
# directory or a device in their place stops the program at once with run-time error 5, as
# access denied does, instead of waiting on it; the terminal is put back and nothing is made
# (no lock file beside a FIFO or device elsewhere either).
source "$(dirname "$0")/lib.sh"

# expect_stop DIR LINE: the program in DIR ends with exit code 5 and LINE on the screen.
expect_stop() {
  start_program "$1"
  [ "$(wait_exit)" = 5 ] || fail "exit code $(cat "$WORK/exit.code") in $1"
  wait_for "$2"
  expect_terminal_restored
  end_program
}

FIFO="$WORK/fifo"
mkdir -p "$FIFO"
mkfifo "$FIFO/phone.dat"
expect_stop "$FIFO" "Runtime error 005 at 0101:0000."
[ -p "$FIFO/phone.dat" ] || fail "the FIFO was replaced"

FOLDER="$WORK/folder"
mkdir -p "$FOLDER/phone.dat"
expect_stop "$FOLDER" "Runtime error 005 at 0101:0000."

NULL="$WORK/null"
mkdir -p "$NULL"
ln -s /dev/null "$NULL/phone.dat"
expect_stop "$NULL" "Runtime error 005 at 0101:0000."
[ -L "$NULL/phone.dat" ] && [ -c /dev/null ] || fail "the link or /dev/null was replaced"

# A link to a FIFO in another directory: refused the same way, and nothing is made beside
# the FIFO, by the program or a tool (the kind is known before any lock file is made).
AWAY="$WORK/away"
LINK_AWAY="$WORK/link-away"
mkdir -p "$AWAY" "$LINK_AWAY"
mkfifo "$AWAY/fifo"
ln -s "$AWAY/fifo" "$LINK_AWAY/phone.dat"
expect_stop "$LINK_AWAY" "Runtime error 005 at 0101:0000."
[ "$(ls -A "$AWAY")" = fifo ] || fail "files made beside the FIFO: $(ls -A "$AWAY")"
CODE=0
ERR=$("$BIN" -d "$LINK_AWAY" find Smith 2>&1 < /dev/null) || CODE=$?
[ "$CODE" = 1 ] && [ "$ERR" = "telvora: cannot read the book $(readlink -f "$LINK_AWAY")/phone.dat: Runtime error 005 at 0101:0000: access was denied (no permission, or not a regular file)" ] ||
  fail "find on a link to a FIFO: exit code $CODE, $ERR"
[ "$(ls -A "$AWAY")" = fifo ] || fail "files made beside the FIFO: $(ls -A "$AWAY")"

for dir in "$FIFO" "$FOLDER" "$NULL" "$LINK_AWAY"; do
  made=$(ls -A "$dir" | grep -vx -e phone.dat -e phone.dat.lock)
  [ -z "$made" ] || fail "files made in $dir: $made"
done

# phone.hlp a FIFO: the book loads, F1 stops with the help file's open (0201, page 0).
HELPLESS="$WORK/helpless"
mkdir -p "$HELPLESS"
mkfifo "$HELPLESS/phone.hlp"
start_at_menu "$HELPLESS"
keys F1
[ "$(wait_exit)" = 5 ] || fail "exit code $(cat "$WORK/exit.code") for a FIFO phone.hlp"
wait_for "Runtime error 005 at 0201:0000."
expect_terminal_restored
[ -p "$HELPLESS/phone.hlp" ] || fail "the FIFO phone.hlp was replaced"
end_program
echo "PASS"
