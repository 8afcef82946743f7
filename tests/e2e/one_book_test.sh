# One program per book. While a copy has the book open, a second copy started on it (in a
# second session of the same terminal server, or through a symbolic link to the book) ends at
# once with exit code 1 and one line naming the book and the process that holds it, without
# drawing anything or touching a file. Once the first copy has ended, by its own exit or by
# kill -9, a new copy starts.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
python3 - "$DIR/phone.dat" <<'PY'
import sys
record = bytearray(152)
record[0] = 5; record[1:6] = b"Smith"
open(sys.argv[1], "wb").write(bytes(record) + bytes(152 * 998))
PY
cp "$DIR/phone.dat" "$WORK/book.before"
BOOK=$(readlink -f "$DIR/phone.dat")
LINKED="$WORK/linked"
mkdir -p "$LINKED"
ln -s "$DIR/phone.dat" "$LINKED/phone.dat"

# second_copy DIR: runs the program in DIR in a second tmux session; sets CODE, ERR, DRAWN.
second_copy() {
  rm -f "$WORK/second.code"
  cat > "$WORK/second.sh" <<SCRIPT
cd $(printf '%q' "$1") || exit 1
$(printf '%q' "$BIN") -d $(printf '%q' "$1") 2> $(printf '%q' "$WORK/second.err")
echo \$? > $(printf '%q' "$WORK/second.code")
exec sleep 600
SCRIPT
  tmux -L "$SOCKET" new-session -d -s second -x 80 -y 25 -e TERM=tmux-256color "bash $WORK/second.sh"
  for _ in $(seq 1 200); do
    [ -s "$WORK/second.code" ] && break
    sleep 0.05
  done
  CODE=$(cat "$WORK/second.code" 2>/dev/null)
  ERR=$(cat "$WORK/second.err" 2>/dev/null)
  DRAWN=$(tmux -L "$SOCKET" capture-pane -t second -p | grep -c .)
  tmux -L "$SOCKET" kill-session -t second
}

start_at_menu "$DIR"
FIRST=$(program_pid)
files_before=$(ls -A "$DIR")
for place in "$DIR" "$LINKED"; do
  second_copy "$place"
  [ "$CODE" = 1 ] || fail "the second copy in $place: exit code '$CODE'"
  [ "$ERR" = "telvora: the book $BOOK is in use by process $FIRST" ] ||
    fail "the second copy in $place said: $ERR"
  [ "$DRAWN" = 0 ] || fail "the second copy in $place drew on its terminal"
  [ "$(ls -A "$DIR")" = "$files_before" ] || fail "files changed: $(ls -A "$DIR")"
  cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed"
done
screen | grep -qF "Enter number" || fail "the first copy no longer shows its menu"

# The first copy ends normally; then a new copy has the book.
text "x"
wait_for "Do you want to save the file ?"
text "n"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") of the first copy"
end_program
start_at_menu "$LINKED"
# kill -9 cannot be caught: the kernel's lock goes with the process all the same.
kill -KILL "$(program_pid)"
sleep 0.2
end_program
start_at_menu "$DIR"
text "x"
wait_for "Do you want to save the file ?"
text "n"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") after the kill"
cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed"
echo "PASS"
