# The program's spine in a real terminal: title, main menu and its colours, help, exit with
# and without saving, a run-time error stop, the ways the program is ended from outside, and
# a window that becomes too small while the menu is up.
source "$(dirname "$0")/lib.sh"

# wait_for_colours REGEX MESSAGE TEXT: waits until the pane with its SGR colours matches
# REGEX; else fails with MESSAGE and the coloured line holding TEXT.
wait_for_colours() {
  for _ in $(seq 1 200); do
    screen_colours | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "$2: $(screen_colours | grep -F -- "$3" | cat -v)"
}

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
# The colours arrive as the PC showed them: the box behind the version red (not blue) with
# light red letters, the menu's key letters on blue; by the terminal's sixteen or, with 256
# colours, by the palette's nearest to the PC's own (203 FF5F5F, 124 AF0000, 19 0000AF).
wait_for_colours $'\e\\[(91|38;5;9|38;5;203)m\e\\[(41|48;5;1|48;5;124)m +Version 6b' "the version box is not light red on red" "Version"
wait_for_colours $'\e\\[(44|48;5;4|48;5;19)m E ' "the key letter E is not on blue" "Enter number"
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
# A key typed while the window is too small is dropped: the menu is back without it.
tmux -L "$SOCKET" resize-window -x 79 -y 25
wait_for "Telvora needs 80 x 25."
keys F1
tmux -L "$SOCKET" resize-window -x 70 -y 20
wait_for "(now 70 x 20)"
screen | grep -qF "Help Screen" && fail "a key was taken while the window was too small"
tmux -L "$SOCKET" resize-window -x 100 -y 30
wait_for "Enter number"
sleep 0.3
screen | grep -qF "Help Screen" && fail "a key typed at the notice was taken later"
text "x"
wait_for "Do you want to save the file ?"
text "n"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") after the resize"
expect_terminal_restored
[ "$(tmux -L "$SOCKET" display -p '#{mouse_any_flag},#{mouse_sgr_flag}')" = 0,0 ] || fail "mouse reporting left on"
end_program

# --- Without a terminal, or with one of an unknown type: one line, no file touched.
EMPTY="$WORK/empty"
mkdir -p "$EMPTY"
(cd "$EMPTY" && "$BIN" -d "$EMPTY" < /dev/null > "$WORK/out" 2> "$WORK/err") && fail "no terminal: exit code 0"
[ "$(wc -l < "$WORK/err")" = 1 ] || fail "no terminal: $(cat "$WORK/err")"
start_program "$EMPTY" TERM=no-such-terminal
[ "$(wait_exit)" != 0 ] || fail "unknown terminal type: exit code 0"
expect_terminal_restored
# The book's lock file is made before the terminal is opened; it holds no data.
made=$(ls -A "$EMPTY" | grep -vx 'phone.dat.lock')
[ -z "$made" ] || fail "files made without a usable terminal: $made"
echo "PASS"
