# find and export while another process holds the book. With the full-screen program open
# on it, unsaved changes on its screen, they give the book as last saved, exit as they would,
# and say so in one line on standard error; import is still refused. While a save writes the
# book in place (its file has a second name, so no rename can replace it) again and again,
# every export is one of the whole books, never a mix of the two.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Ann Smith\nTEL:4075550100\nEND:VCARD\n' > "$WORK/smith.vcf"
"$BIN" -d "$DIR" import "$WORK/smith.vcf" > /dev/null 2>&1 || fail "the import of Smith"
BOOK=$(readlink -f "$DIR/phone.dat")
"$BIN" -d "$DIR" export --format csv > "$WORK/saved.csv" 2> /dev/null || fail "export alone"

# tool ARG...: the program's command on the book; sets CODE, OUT, ERR.
tool() {
  CODE=0
  "$BIN" -d "$DIR" "$@" < /dev/null > "$WORK/tool.out" 2> "$WORK/tool.err" || CODE=$?
  OUT=$(cat "$WORK/tool.out")
  ERR=$(cat "$WORK/tool.err")
}

# --- The full-screen program open, Brown entered but not saved.
start_at_menu "$DIR"
FIRST=$(program_pid)
enter_entry "Brown" "1 Elm St" "Ocala" "FL" "34470" "+5550101" "" ""
wait_for "Enter number"
NOTICE="telvora: the book $BOOK is open in process $FIRST; these are its entries as last saved"
printf 'Ann Smith\t(407) 555-0100\t\t\n' > "$WORK/smith.txt"
: > "$WORK/nothing.txt"
# words|exit code|output: what each command gives of the book as saved.
cases=(
  "find smith|0|$WORK/smith.txt"
  "find brown|1|$WORK/nothing.txt"
  "export --format csv|0|$WORK/saved.csv"
)
for case in "${cases[@]}"; do
  IFS='|' read -r words code out <<< "$case"
  tool $words
  [ "$CODE" = "$code" ] || fail "$words beside the open book: exit code $CODE, $ERR"
  cmp -s "$WORK/tool.out" "$out" || fail "$words gave: $OUT"
  [ "$ERR" = "$NOTICE" ] || fail "$words said: $ERR"
done
tool import "$WORK/smith.vcf"
[ "$CODE" = 1 ] && [ "$ERR" = "telvora: the book $BOOK is in use by process $FIRST" ] ||
  fail "import beside the open book: exit code $CODE, $ERR"
screen | grep -qF "Enter number" || fail "the program no longer shows its menu"
text "X"
wait_for "Do you want to save the file ?"
text "n"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code")"
end_program

# --- Saves in place, books A and B in turn, each a full book, while exports read it.
DRIVER="$BUILD/tests/telvora_kill_save_driver"
[ -x "$DRIVER" ] || fail "no save driver at $DRIVER"
SAVED="$WORK/saved"
"$DRIVER" init "$SAVED" || fail "the driver's book"
mkdir -p "$WORK/elsewhere"
ln "$SAVED/phone.dat" "$WORK/elsewhere/phone.dat"
"$DRIVER" save "$SAVED" 2> "$WORK/driver.err" &
SAVER=$!
trap 'kill "$SAVER" 2> /dev/null; wait "$SAVER" 2> /dev/null; cleanup' EXIT
until_true 100 test -s "$SAVED/phone.dat.lock" || fail "the saves did not start"
INODE=$(stat -c %i "$SAVED/phone.dat")
whole=0 books_a=0 books_b=0
for _ in $(seq 1 300); do
  CODE=0
  "$BIN" -d "$SAVED" export --format csv > "$WORK/read.csv" 2> "$WORK/read.err" || CODE=$?
  [ "$CODE" = 0 ] || fail "export during the saves: exit code $CODE, $(cat "$WORK/read.err")"
  [ "$(wc -l < "$WORK/read.err")" = 1 ] && grep -q "; these are its entries as last saved$" \
    "$WORK/read.err" || fail "export during the saves said: $(cat "$WORK/read.err")"
  # The header, then every slot's entry, all of book A or all of book B.
  a=$(grep -c '^Entry [0-9]* A,' "$WORK/read.csv")
  b=$(grep -c '^Entry [0-9]* B,' "$WORK/read.csv")
  entries=$(($(wc -l < "$WORK/read.csv") - 1))
  if [ "$a" = "$entries" ] && [ "$b" = 0 ]; then
    books_a=$((books_a + 1))
  elif [ "$b" = "$entries" ] && [ "$a" = 0 ]; then
    books_b=$((books_b + 1))
  else
    fail "an export read a book half saved: $a entries of A, $b of B, $entries in all"
  fi
done
kill "$SAVER" 2> /dev/null
wait "$SAVER" 2> /dev/null
[ -s "$WORK/driver.err" ] && fail "the saves failed: $(cat "$WORK/driver.err")"
[ "$(stat -c %i "$SAVED/phone.dat")" = "$INODE" ] || fail "the saves were not in place"
[ "$(stat -c %h "$SAVED/phone.dat")" = 2 ] || fail "the saves parted the book's two names"
# The reads came between and during the saves of both books.
[ "$books_a" -gt 0 ] && [ "$books_b" -gt 0 ] ||
  fail "the reads saw one book only: A $books_a times, B $books_b times"
echo "reads=300 book_a=$books_a book_b=$books_b"
echo "PASS"
