# The book's own files are never taken for anything else. `export -o` refuses to write over
# phone.dat, phone.sav, phone.hlp or the lock file by whatever path reaches them (the name
# itself, "..", a symbolic link, a hard link, a link to one not there yet) with exit code 1
# and a line that says so; onto a directory it says that it is one. The clean-up at the start
# removes only the temporary files this program names (.phone.dat.telvora-XXXXXX), never a
# file of the user's, however its name looks (phone.dat.Bak001).
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Ann Jones\nN:Jones;Ann\nTEL:4075550100\nEND:VCARD\n' \
  > "$WORK/ann.vcf"
"$BIN" -d "$DIR" import "$WORK/ann.vcf" 2> /dev/null || fail "the import of the fixture"
REAL=$(readlink -f "$DIR")

# The state of the book's directory: every name and what it holds (the lock file holds the
# process id of each run's own).
state() {
  (cd "$DIR" && for f in $(ls -A); do
    printf '%s ' "$f"
    if [ -f "$f" ] && [ "$f" != phone.dat.lock ]; then md5sum < "$f"; else echo; fi
  done)
}

# --- export -o onto the book's files. path|the file of the book it reaches
ln -s "$DIR/phone.dat" "$WORK/link-to-book"
ln "$DIR/phone.dat" "$WORK/hard-link-to-book"
ln -s "$DIR/phone.hlp" "$WORK/link-to-no-help-yet"
mkdir -p "$DIR/sub"
cases=(
  "$DIR/phone.dat|$REAL/phone.dat"
  "$DIR/sub/../phone.dat|$REAL/phone.dat"
  "$WORK/link-to-book|$REAL/phone.dat"
  "$WORK/hard-link-to-book|$REAL/phone.dat"
  "$DIR/phone.dat.lock|$REAL/phone.dat.lock"
  "$DIR/phone.sav|$REAL/phone.sav"
  "$DIR/phone.hlp|$REAL/phone.hlp"
  "$WORK/link-to-no-help-yet|$REAL/phone.hlp"
)
for case in "${cases[@]}"; do
  path=${case%%|*} file=${case#*|}
  before=$(state)
  CODE=0
  ERR=$("$BIN" -d "$DIR" export -o "$path" 2>&1 < /dev/null) || CODE=$?
  [ "$CODE" = 1 ] || fail "export -o $path: exit code $CODE"
  [ "$ERR" = "telvora: will not write the export to $path: it is $file, a file of the book itself" ] ||
    fail "export -o $path said: $ERR"
  [ "$(state)" = "$before" ] || fail "export -o $path changed the book's files"
done
[ -L "$WORK/link-to-no-help-yet" ] && [ ! -e "$DIR/phone.hlp" ] || fail "the help file was made"
# phone.sav there (as an unsaved session leaves it) is refused too, and stays.
cp "$DIR/phone.dat" "$DIR/phone.sav"
CODE=0
ERR=$("$BIN" -d "$DIR" export -o "$DIR/phone.sav" 2>&1 < /dev/null) || CODE=$?
[ "$CODE" = 1 ] && cmp -s "$DIR/phone.sav" "$DIR/phone.dat" || fail "export -o phone.sav: $ERR"
rm "$DIR/phone.sav"

# Onto a directory: said to be one. Anywhere else the export is written.
CODE=0
ERR=$("$BIN" -d "$DIR" export -o "$DIR/sub" 2>&1 < /dev/null) || CODE=$?
[ "$CODE" = 1 ] && [ "$ERR" = "telvora: cannot write $DIR/sub: it is a directory" ] ||
  fail "export -o a directory: exit code $CODE, $ERR"
"$BIN" -d "$DIR" export -o "$WORK/out.vcf" < /dev/null || fail "export -o out.vcf failed"
grep -q "FN:Ann Jones" "$WORK/out.vcf" || fail "the export holds no Ann Jones"
rmdir "$DIR/sub"

# --- The clean-up: what a cut-short save of this program left goes; the user's files stay.
USERS=(phone.dat.Bak001 phone.dat.Ab3xYz phone.sav.Q1w2E3 .phone.dat.telvora-Ab3 phone.dat.telvora-Ab3xYz)
# cleaned "STALE..." COMMAND...: after COMMAND, each of STALE is gone and each of the user's
# files stays.
cleaned() {
  local stale=($1) name
  shift
  for name in "${USERS[@]}"; do echo "mine: $name" > "$DIR/$name"; done
  for name in "${stale[@]}"; do echo "left by a save" > "$DIR/$name"; done
  "$@"
  for name in "${USERS[@]}"; do
    [ "$(cat "$DIR/$name" 2>/dev/null)" = "mine: $name" ] || fail "$*: the user's $name is gone"
  done
  for name in "${stale[@]}"; do
    [ ! -e "$DIR/$name" ] || fail "$*: the stale $name is still there"
  done
}
# A tool writes phone.dat only; the full-screen program phone.sav too.
cleaned ".phone.dat.telvora-Ab3xYz" "$BIN" -d "$DIR" find Jones > /dev/null
full_screen_session() {
  start_at_menu "$DIR"
  text "x"
  wait_for "Do you want to save the file ?"
  text "n"
  [ "$(wait_exit)" = 0 ] || fail "the session ended with exit code $(cat "$WORK/exit.code")"
  end_program
}
cleaned ".phone.dat.telvora-Ab3xYz .phone.sav.telvora-9qQr2K" full_screen_session
# A save names its temporary file so: none is left, and the saved book is whole.
start_at_menu "$DIR"
enter_entry "Brown" "1 Elm St" "Ocala" "FL" "34470" "+5550101" "" ""
exit_saving
end_program
grep -q Brown "$DIR/phone.dat" && [ "$(stat -c %s "$DIR/phone.dat")" = 151848 ] ||
  fail "the save did not write the book"
left=$(ls -A "$DIR" | grep -vx -e phone.dat -e phone.dat.lock "${USERS[@]/#/-e}")
[ -z "$left" ] || fail "files left beside the book: $left"
echo "PASS"
