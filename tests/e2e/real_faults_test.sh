# Genuine faults in the real binary: a write through a null pointer, a touch past the end of
# a mapped file, a division by zero, an undefined instruction, abort() and a stack that runs
# full (SIGSEGV with no room left on it), made to happen in
# the program's own process by a library the test preloads (fault_on_key.cpp), when the
# program reads Ctrl-\. Each time the program dies of the fault's own signal (a core dump's
# end, not an exit), the terminal is put back as it was (modes, the alternate screen, the
# cursor, mouse reporting), phone.dat is untouched, and the entry begun is kept whole in
# phone.sav, with no temporary file left beside it; the next start offers it back. With
# nothing changed, no phone.sav is written.
source "$(dirname "$0")/lib.sh"

PRELOAD="$BUILD/tests/libtelvora_fault_on_key.so"
[ -f "$PRELOAD" ] || { echo "FAIL: no $PRELOAD"; exit 1; }
# The program under end_of.py, which writes down how it ended.
PROGRAM=$BIN
BIN="$WORK/faulty"
cat > "$BIN" <<SCRIPT
#!/bin/sh
exec /usr/bin/python3 $(printf '%q' "$(dirname "$(readlink -f "$0")")/end_of.py") \
  $(printf '%q' "$WORK/end") $(printf '%q' "$PRELOAD") $(printf '%q' "$PROGRAM") "\$@"
SCRIPT
chmod +x "$BIN"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
write_book "$DIR/phone.dat" Smith
cp "$DIR/phone.dat" "$WORK/book.before"

ended() { [ -s "$WORK/end" ] && [ -s "$WORK/stty.after" ]; }

# fault_at KIND PLACE: the fault made at an entry begun (entry) or at the menu (menu).
fault_at() {
  local kind=$1 place=$2 signal_name
  signal_name=$(echo "$kind" | tr a-z A-Z)
  [ "$kind" = stack ] && signal_name=SEGV
  rm -f "$WORK/end" "$WORK/end.pid"
  start_at_menu "$DIR" FAULT_ON_KEY="$kind"
  [ "$place" = entry ] && begin_entry
  keys 'C-\'
  if ! until_true 200 ended; then
    # A fault that does not end the process runs again and again: it is stopped here.
    [ -s "$WORK/end.pid" ] && kill -KILL "$(cat "$WORK/end.pid")" 2>/dev/null
    fail "the program did not end at a fault ($kind at the $place)"
  fi
  local kept="Smith Jo"
  [ "$place" = menu ] && kept=none
  expect_outside_end "$DIR" "$(cat "$WORK/end")" "signal $(kill -l "$signal_name")" \
    "at a fault ($kind at the $place)" "$kept"
  ls "$DIR" | grep -q '^phone\.sav\.' && fail "a temporary file left at a fault ($kind): $(ls "$DIR")"
  end_program
}

fault_at segv menu
for kind in bus fpe ill abrt stack segv; do
  rm -f "$DIR/phone.sav"
  fault_at "$kind" entry
done

# The phone.sav of the last fault is a whole book, which the next start offers back.
BIN=$PROGRAM
start_program "$DIR"
wait_for "Restore the changes that were not saved ?"
text "y"
wait_for "Telvora"
text " "
wait_for "Enter number"
keys C-c
[ "$(wait_exit)" = 255 ] || fail "exit code after Ctrl-C"
expect_terminal_restored
echo "PASS"
