# Job control and redrawing. SIGTSTP from outside and Ctrl-Z stop the program with the
# terminal given back (the user's modes, the normal screen, the cursor shown, no mouse
# reporting); SIGCONT brings back the very screen it left. Ctrl-L draws the whole screen
# again after something else has cleared it. The two keys are the host's: the help screen,
# which any key closes, stays open through them.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"

shows() { [ "$(screen_shown)" = "$1" ]; }
normal_screen() { [ "$(pane_flags)" = "1,0" ]; }

# stop_and_resume HOW WHAT: stops the program (a signal or Ctrl-Z), checks that the terminal
# is the user's while it is stopped, continues it and checks the screen came back as it was.
stop_and_resume() {
  local how=$1 what=$2 before
  before=$(screen_shown)
  if [ "$how" = C-z ]; then keys C-z; else kill -s "$how" "$PID"; fi
  until_true 100 is_stopped || fail "not stopped by $how $what"
  until_true 100 normal_screen || fail "alternate screen or hidden cursor while stopped by $how $what: $(pane_flags)"
  [ "$(mouse_flags)" = 000 ] || fail "mouse reporting on while stopped by $how $what"
  [ "$(stty -g < "$(pane_tty)")" = "$(cat "$WORK/stty.before")" ] ||
    fail "the terminal's modes are not the user's while stopped by $how $what"
  kill -s CONT "$PID"
  until_true 100 is_running || fail "not continued after $how $what"
  until_true 100 shows "$before" || {
    diff <(echo "$before") <(screen_shown) >&2
    fail "the screen is not as it was after $how and SIGCONT $what"
  }
  [ "$(pane_flags | cut -d, -f2)" = 1 ] || fail "the alternate screen not taken again after $how $what"
  [ "$(mouse_flags)" != 000 ] || fail "mouse reporting not on again after $how $what"
}

start_at_menu "$DIR"
PID=$(program_pid)
keys F1
wait_for "Help Screen"
sleep 0.2
stop_and_resume TSTP "at the help screen"
stop_and_resume C-z "at the help screen"

# Something else clears the terminal behind the program's back; Ctrl-L draws it all again.
before=$(screen_shown)
printf '\033[2J' > "$(pane_tty)"
until_true 100 sh -c '! tmux -L "$1" capture-pane -p | grep -q .' _ "$SOCKET" ||
  fail "the screen was not cleared from outside"
keys C-l
until_true 100 shows "$before" || fail "Ctrl-L did not draw the whole screen again"
sleep 0.3
shows "$before" || fail "a key the host takes reached the program"

# Typing goes on in a field after Ctrl-Z and SIGCONT.
text " "
wait_for "Enter number"
text "E"
wait_for "What is the Name ?"
text "Jo"
sleep 0.2
stop_and_resume C-z "in a field"
text "hn"
keys Enter
wait_for "What is the Address ?"
screen | grep -qF "John" || fail "the name typed around the stop was not kept"
keys C-c
[ "$(wait_exit)" = 255 ] || fail "exit code after Ctrl-C"
expect_terminal_restored
echo "PASS"
