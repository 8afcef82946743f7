# The program's spine in a real terminal: title, main menu, help, exit with and without
# saving, a run-time error stop, the ways the program is ended from outside, and a window
# that becomes too small while the menu is up.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"

# --- Start, menu, help, exit with saving: an empty book of 999 free records.
start_program "$DIR"
wait_for "Telvora"
wait_for "Version 6b"
wait_for "F1 for Help"
keys F1
wait_for "Help Screen"
text "q"
wait_for "Enter number"
screen | grep -qF "Help Screen" && fail "the help screen stayed"
text "X"
wait_for "Do you want to save the file ?"
text "Y"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") after X, Y"
expect_terminal_restored
[ "$(stat -c %s "$DIR/phone.dat")" = 151848 ] || fail "phone.dat is $(stat -c %s "$DIR/phone.dat") bytes"
cmp -s "$DIR/phone.dat" <(head -c 151848 /dev/zero) || fail "phone.dat is not all zeros"
end_program

# --- A short phone.dat stops the program with run-time error 100, left visible.
SHORT="$WORK/short"
mkdir -p "$SHORT"
head -c 100 /dev/zero > "$SHORT/phone.dat"
start_program "$SHORT"
[ "$(wait_exit)" = 100 ] || fail "exit code $(cat "$WORK/exit.code") for a short phone.dat"
wait_for "Runtime error 100 at"
expect_terminal_restored
end_program

# --- SIGTERM, SIGHUP and Ctrl-C at the menu: exit code 255, nothing saved.
cp "$DIR/phone.dat" "$WORK/book.before"
for way in TERM HUP C-c; do
  start_program "$DIR"
  wait_for "Telvora"
  text " "
  wait_for "Enter number"
  if [ "$way" = C-c ]; then
    keys C-c
  else
    pid=$(program_pid)
    [ -n "$pid" ] || fail "no program process"
    kill -s "$way" "$pid"
  fi
  [ "$(wait_exit)" = 255 ] || fail "exit code $(cat "$WORK/exit.code") after $way"
  expect_terminal_restored
  cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed after $way"
  if [ "$way" = C-c ]; then wait_for "^C"; fi
  end_program
done

# --- A window made too small holds the program with a notice; enlarged, the menu is back.
start_program "$DIR"
wait_for "Telvora"
text " "
wait_for "Enter number"
tmux -L "$SOCKET" resize-window -x 60 -y 20
wait_for "Telvora needs 80 x 25."
screen | grep -qF "Enter number" && fail "the menu stayed on a small window"
tmux -L "$SOCKET" resize-window -x 80 -y 25
wait_for "Enter number"
wait_for "F1 for Help"
keys F1
wait_for "Help Screen"
text " "
wait_for "Enter number"
text "x"
wait_for "Do you want to save the file ?"
text "n"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") after the resize"
expect_terminal_restored
echo "PASS"
