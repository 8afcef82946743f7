# A window too small for the program shows a notice instead of the program's screen, and
# what is typed or clicked meanwhile is dropped: the user cannot see what it would act on.
# Ctrl-C still ends the program as the break key (exit 255, unsaved changes kept), and the
# host's own keys still work there: Ctrl-L draws the notice again, Ctrl-Z stops the program.
# Each step waits a moment before the window is made large again, so that what was typed is
# read while the notice is up.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
# A book of one entry, Ann.
head -c 151848 /dev/zero > "$DIR/phone.dat"
printf '\003Ann' | dd of="$DIR/phone.dat" conv=notrunc status=none
cp "$DIR/phone.dat" "$WORK/book.before"

# Sends bytes to the program as the terminal would, all in one write.
send_bytes() {
  local hex
  hex=$(printf '%b' "$1" | od -An -tx1)
  tmux -L "$SOCKET" send-keys -H $hex
}
CLICK='\033[<0;40;13M\033[<0;40;13m'  # a left press and its release, SGR form
shows_notice() { screen | grep -qF "Telvora needs 80 x 25."; }
still_running() {
  [ ! -s "$WORK/exit.code" ] || fail "the program ended (exit code $(cat "$WORK/exit.code"))"
}
shrink() {
  tmux -L "$SOCKET" resize-window -x 60 -y 20
  wait_for "Telvora needs 80 x 25."
}
# Gives the program a moment to read what was typed while the notice is still up.
enlarge() {
  sleep 0.5
  tmux -L "$SOCKET" resize-window -x 80 -y 25
}

# --- Keys at the notice over the menu: exit without saving, exit and save, help.
start_at_menu "$DIR"
PID=$(program_pid)
shrink
text "x"
text "n"
text "X"
text "Y"
keys F1
enlarge
wait_for "Enter number"
sleep 0.5
still_running
screen | grep -qF "Do you want to save the file ?" && fail "a key typed at the notice was taken"
screen | grep -qF "Help Screen" && fail "F1 typed at the notice was taken"
cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed"

# --- The host's keys at the notice: Ctrl-L draws it again, Ctrl-Z stops the program.
shrink
printf '\033[2J' > "$(pane_tty)"
until_true 100 sh -c '! tmux -L "$1" capture-pane -p | grep -q .' _ "$SOCKET" ||
  fail "the screen was not cleared from outside"
keys C-l
until_true 100 shows_notice || fail "Ctrl-L did not draw the notice again"
keys C-z
until_true 100 is_stopped || fail "Ctrl-Z at the notice did not stop the program"
kill -s CONT "$PID"
until_true 100 is_running || fail "not continued after Ctrl-Z"
wait_for "Telvora needs 80 x 25."
enlarge
wait_for "Enter number"
still_running

# --- In a field: a click (which would end the field) and keys typed at the notice are
# dropped; once the window is large again the field takes keys as before.
text "E"
wait_for "What is the Name ?"
text "Cy"
shrink
send_bytes "${CLICK}Lee${CLICK}"
enlarge
wait_for "What is the Name ? Cy"
sleep 0.5
screen | grep -qF "What is the Address ?" && fail "a click at the notice ended the field"
screen | grep -qF "CyLee" && fail "keys typed at the notice reached the field"
text " Dunn"
keys Enter
wait_for "What is the Address ?"
screen | grep -qF "Cy Dunn" || fail "the name typed after the notice was not kept"

# --- Ctrl-C at the notice ends the program as the break key: exit 255, nothing saved, the
# unsaved entry kept in phone.sav.
shrink
keys C-c
[ "$(wait_exit)" = 255 ] || fail "exit code $(cat "$WORK/exit.code") after Ctrl-C at the notice"
expect_terminal_restored
wait_for "^C"
wait_for "Unsaved changes were kept in phone.sav."
cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed after Ctrl-C"
grep -qF "Cy Dunn" "$DIR/phone.sav" || fail "phone.sav does not hold the unsaved entry"
end_program
echo "PASS"
