# One program per book. While a copy has the book open, a second copy started on it (in a
# second session of the same terminal server, through a symbolic link to the book, or through
# a hard link to it in another directory) ends at once with exit code 1 and one line naming
# the book and the process that holds it (the kernel's word, not the lock file's), without
# drawing anything or touching a file; so does an import. Once the first copy has ended, by its
# own exit or by kill -9, a new copy starts. A lock file that is no regular file (a FIFO, a
# symbolic link, a directory) or cannot be written (immutable) refuses the book to every
# program alike: nothing ever runs on it unlocked.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
write_book "$DIR/phone.dat" Smith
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

printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Ann Jones\nN:Jones;Ann\nTEL:4075550100\nEND:VCARD\n' \
  > "$WORK/ann.vcf"
# tool DIR ARG...: the program's command ARG... on the book in DIR; sets TOOL_CODE, TOOL_ERR.
tool() {
  local dir=$1
  shift
  TOOL_CODE=0
  "$BIN" -d "$dir" "$@" < /dev/null > /dev/null 2> "$WORK/tool.err" || TOOL_CODE=$?
  TOOL_ERR=$(cat "$WORK/tool.err")
}

# --- A hard link to the book in a second directory is the same book: its own lock file
# there does not let a second copy (or an import) in. A lie in the lock file names nobody.
TWIN="$WORK/twin"
mkdir -p "$TWIN"
ln "$DIR/phone.dat" "$TWIN/phone.dat"
start_at_menu "$DIR"
FIRST=$(program_pid)
echo 1 > "$DIR/phone.dat.lock"
for place in "$TWIN" "$DIR"; do
  second_copy "$place"
  [ "$CODE" = 1 ] && [ "$DRAWN" = 0 ] || fail "the second copy in $place: exit code '$CODE'"
  [ "$ERR" = "telvora: the book $(readlink -f "$place")/phone.dat is in use by process $FIRST" ] ||
    fail "the second copy in $place said: $ERR"
  tool "$place" import "$WORK/ann.vcf"
  [ "$TOOL_CODE" = 1 ] || fail "import in $place beside the open book: exit code $TOOL_CODE"
  [ "$TOOL_ERR" = "telvora: the book $(readlink -f "$place")/phone.dat is in use by process $FIRST" ] ||
    fail "import in $place said: $TOOL_ERR"
done
cmp -s "$TWIN/phone.dat" "$WORK/book.before" || fail "the twin phone.dat changed"
# The first copy saves in place (the book has two names), so both names see its save.
enter_entry "Brown" "1 Elm St" "Ocala" "FL" "34470" "+5550101" "" ""
exit_saving
end_program
[ "$(stat -c %i "$DIR/phone.dat")" = "$(stat -c %i "$TWIN/phone.dat")" ] ||
  fail "the save parted the two names of the book"
grep -q Brown "$TWIN/phone.dat" || fail "the save is not in the twin"
rm "$TWIN/phone.dat"
cp "$DIR/phone.dat" "$WORK/book.before"

# --- A lock file that cannot be one: the full-screen program and a tool refuse the book.
OUTSIDE="$WORK/outside"
mkdir -p "$OUTSIDE"
echo "not a lock" > "$OUTSIDE/file"
REAL_DIR=$(readlink -f "$DIR")
LOCK="$REAL_DIR/phone.dat.lock"
# An immutable file left by a failure would outlive the clean-up of $WORK.
trap 'chattr -i "$LOCK" 2> /dev/null; cleanup' EXIT
# make|refusal: the lock file as made by `make`, and the end of the refusal's line.
cases=(
  "mkfifo '$LOCK'|$LOCK is a FIFO"
  "ln -s '$OUTSIDE/file' '$LOCK'|$LOCK is a symbolic link"
  "ln -s '$OUTSIDE/missing' '$LOCK'|$LOCK is a symbolic link"
  "mkdir '$LOCK'|$LOCK is a directory"
  "echo 1 > '$LOCK' && chattr +i '$LOCK'|$LOCK cannot be opened to be written: Operation not permitted"
)
for case in "${cases[@]}"; do
  make=${case%%|*} refusal=${case#*|}
  rm -rf "$LOCK"
  if ! eval "$make" 2> /dev/null; then
    echo "skipped (no immutable files here): $make"
    continue
  fi
  expected="telvora: the book $REAL_DIR/phone.dat cannot be locked: $refusal"
  second_copy "$DIR"
  [ "$CODE" = 1 ] && [ "$DRAWN" = 0 ] || fail "$make: the program's exit code '$CODE'"
  [ "$ERR" = "$expected" ] || fail "$make: the program said: $ERR"
  for command in "import $WORK/ann.vcf" "export" "find Smith"; do
    tool "$DIR" $command
    [ "$TOOL_CODE" = 1 ] && [ "$TOOL_ERR" = "$expected" ] ||
      fail "$make: $command: exit code $TOOL_CODE, $TOOL_ERR"
  done
  cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "$make: phone.dat changed"
  [ "$(cat "$OUTSIDE/file")" = "not a lock" ] && [ ! -e "$OUTSIDE/missing" ] ||
    fail "$make: the link's target was written"
  chattr -i "$LOCK" 2> /dev/null
done
rm -rf "$LOCK"
echo "PASS"
