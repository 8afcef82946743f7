# What a save says is what happened. Where the flush of the directory fails after the new
# book was renamed into place (a library preloaded into the real binary makes it fail), the
# book is saved: the full-screen save ends normally (exit code 0, no phone.sav) with a line
# "The book was saved, but the disk did not confirm it (...)", and import gives its summary,
# that line and exit code 0. A file size limit (ulimit -f) below the book's size is told as
# that limit (error 107), not as a full disk, by the program and the tools alike.
source "$(dirname "$0")/lib.sh"

SHIM="$BUILD/tests/libtelvora_failing_dir_sync.so"
[ -f "$SHIM" ] || fail "no $SHIM"
# AddressSanitizer wants its runtime first among the libraries; the preloaded one comes first.
PRELOAD=("LD_PRELOAD=$SHIM" "ASAN_OPTIONS=${ASAN_OPTIONS}:verify_asan_link_order=0")
BOOK_SIZE=151848
joined_screen() { tmux -L "$SOCKET" capture-pane -p -J; }
# card NAME FAMILY: a vCard file of one contact, $WORK/NAME.vcf.
card() {
  printf 'BEGIN:VCARD\nVERSION:3.0\nFN:%s %s\nN:%s;%s\nTEL:4075550100\nEND:VCARD\n' \
    "$1" "$2" "$2" "$1" > "$WORK/$1.vcf"
}
card Ann Jones
card Bob Smith
card Carl White

# --- The directory's flush fails after the rename: the full-screen save.
DIR="$WORK/book"
mkdir -p "$DIR"
"$BIN" -d "$DIR" import "$WORK/Ann.vcf" 2> /dev/null || fail "the book was not made"
start_at_menu "$DIR" "${PRELOAD[@]}"
enter_entry "Brown" "1 Elm St" "Ocala" "FL" "34470" "+5550101" "" ""
exit_saving
joined_screen | grep -qxF "The book was saved, but the disk did not confirm it (error 162: Input/output error)." ||
  fail "no line for the unconfirmed save"
joined_screen | grep -qE "Runtime error|not saved|kept in phone.sav" && fail "the save was told as failed"
expect_terminal_restored
end_program
grep -q Brown "$DIR/phone.dat" || fail "the book was not saved"
[ "$(ls -A "$DIR")" = "$(printf 'phone.dat\nphone.dat.lock')" ] || fail "files: $(ls -A "$DIR")"

# The same for import: its summary, the line, exit code 0.
CODE=0
env "${PRELOAD[@]}" "$BIN" -d "$DIR" import "$WORK/Bob.vcf" 2> "$WORK/err" || CODE=$?
[ "$CODE" = 0 ] || fail "import: exit code $CODE, $(cat "$WORK/err")"
[ "$(cat "$WORK/err")" = "imported 1, skipped 0, not imported 0
telvora: the book $(readlink -f "$DIR")/phone.dat was saved, but the disk did not confirm it: Input/output error (errno 5)" ] ||
  fail "import said: $(cat "$WORK/err")"
grep -q "Smith" "$DIR/phone.dat" && grep -q Brown "$DIR/phone.dat" || fail "the import was not saved"
# And for an export to a file.
CODE=0
env "${PRELOAD[@]}" "$BIN" -d "$DIR" export -o "$WORK/out.vcf" 2> "$WORK/err" || CODE=$?
[ "$CODE" = 0 ] && [ "$(cat "$WORK/err")" = "telvora: $WORK/out.vcf was written, but the disk did not confirm it: Input/output error (errno 5)" ] ||
  fail "export: exit code $CODE, $(cat "$WORK/err")"
grep -q "FN:Ann Jones" "$WORK/out.vcf" || fail "the export was not written"

# --- A file size limit below the book: a new book cannot be made, and is told so.
LIMIT=(prlimit --fsize=100000)
NEW="$WORK/new"
mkdir -p "$NEW"
launch "$NEW" "${LIMIT[@]}" -- -d "$NEW"
[ "$(wait_exit)" = 107 ] || fail "a new book under the limit: exit code $(cat "$WORK/exit.code")"
joined_screen | grep -qxF "Runtime error 107 at 0112:0292." || fail "no stop line for the limit"
joined_screen | grep -qF "it is larger than the file size limit of this process (ulimit -f); the disk is not full." ||
  fail "the limit was not named"
expect_terminal_restored
end_program
[ "$(ls -A "$NEW")" = phone.dat.lock ] || fail "files made under the limit: $(ls -A "$NEW")"

# An import into a whole book: refused, with the limit named; the book stays.
cp "$DIR/phone.dat" "$WORK/before"
CODE=0
"${LIMIT[@]}" "$BIN" -d "$DIR" import "$WORK/Carl.vcf" 2> "$WORK/err" || CODE=$?
[ "$CODE" = 1 ] || fail "import under the limit: exit code $CODE, $(cat "$WORK/err")"
grep -qxF "telvora: cannot write the book $(readlink -f "$DIR")/phone.dat: Runtime error 107 at 0122:0292: the file would pass the file size limit of this process (ulimit -f)" "$WORK/err" ||
  fail "import under the limit said: $(cat "$WORK/err")"
cmp -s "$DIR/phone.dat" "$WORK/before" || fail "the book changed under the limit"

# The full-screen save of a changed book: the limit again, the changes not lost silently.
start_at_menu "$DIR" "${LIMIT[@]}"
enter_entry "Green" "2 Elm St" "Ocala" "FL" "34470" "+5550102" "" ""
wait_for "Enter number"
text "X"
wait_for "Do you want to save the file ?"
text "Y"
[ "$(wait_exit)" = 107 ] || fail "a save under the limit: exit code $(cat "$WORK/exit.code")"
joined_screen | grep -qF "The book was not saved: it is larger than the file size limit of this process (ulimit -f); the disk is not full." ||
  fail "the save under the limit was not told as the limit"
joined_screen | grep -qF "disk is full" && fail "the limit was told as a full disk"
end_program
cmp -s "$DIR/phone.dat" "$WORK/before" || fail "the book changed in a save under the limit"
echo "PASS"
