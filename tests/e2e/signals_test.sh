# Every way the program can be ended from outside or by Ctrl-C, at each kind of key read,
# every other signal whose default action would end the process at the menu and in a field,
# and a window made too small in the middle of a field: the program always ends with 255,
# the terminal is left as it was, mouse reporting off, and phone.dat untouched.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
write_book "$DIR/phone.dat" Smith
cp "$DIR/phone.dat" "$WORK/book.before"

# Brings the program to one kind of key read.
reach() {
  case $1 in
    menu) ;;
    field) text "E"; wait_for "What is the Name ?"; text "Jo" ;;
    digit) text "E"; wait_for "What is the Name ?"; text "Jo"; keys Enter
           for _ in 1 2 3 4; do sleep 0.1; keys Enter; done
           wait_for "What is the Phone #"; text "40" ;;
    number) text "L"; wait_for "What is the Name ?"; text "smi"; keys Enter
            wait_for "Which one ?"; text "1" ;;
  esac
}

for place in menu field digit number; do
  for way in C-c TERM HUP; do
    start_at_menu "$DIR"
    reach "$place"
    sleep 0.2
    if [ "$way" = C-c ]; then
      keys C-c
    else
      kill -s "$way" "$(program_pid)"
    fi
    # An entry begun is in the book in memory, so the stop kept it in phone.sav; the next
    # start would offer it back. Every run here starts from phone.dat alone.
    kept=-
    [ "$place" = digit ] && kept="Smith Jo"
    expect_outside_end "$DIR" "$(wait_exit)" 255 "after $way at the $place" "$kept"
    rm -f "$DIR/phone.sav"
    end_program
  done
done

# The rest of the signals that would end the process: each ends the program as SIGTERM does.
for place in menu field; do
  for way in QUIT PIPE USR1 USR2 ALRM XCPU XFSZ VTALRM PROF TRAP SYS STKFLT PWR IO; do
    start_at_menu "$DIR"
    reach "$place"
    sleep 0.1
    kill -s "$way" "$(program_pid)"
    expect_outside_end "$DIR" "$(wait_exit)" 255 "after SIG$way at the $place"
    end_program
  done
done

# A window made too small while a field is open: the field keeps what was typed before,
# keys typed at the notice are dropped, and typing goes on once the window is large again.
start_at_menu "$DIR"
text "E"
wait_for "What is the Name ?"
text "Ada"
sleep 0.2
tmux -L "$SOCKET" resize-window -x 70 -y 20
wait_for "80 x 25"
text " Lo"
sleep 0.5
tmux -L "$SOCKET" resize-window -x 80 -y 25
wait_for "What is the Name ? Ada"
sleep 0.3
screen | grep -qF "Ada Lo" && fail "keys typed at the notice reached the field"
text " Lovel"
keys Enter
wait_for "What is the Address ?"
screen | grep -qF "Ada Lovel" || fail "the name typed around the resize was not kept"
keys C-c
expect_outside_end "$DIR" "$(wait_exit)" 255 "after Ctrl-C at the resize test"
echo "PASS"
