# phone.dat and phone.hlp must be regular files (or symbolic links to one). A FIFO, a
# directory or a device in their place stops the program at once with run-time error 5, as
# access denied does, instead of waiting on it; the terminal is put back and nothing is made.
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

for dir in "$FIFO" "$FOLDER" "$NULL"; do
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
