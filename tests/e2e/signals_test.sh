# Every way the program can be ended from outside or by Ctrl-C, at each kind of key read,
# every other signal whose default action would end the process at the menu and in a field,
# and a window made too small in the middle of a field: the program always ends with 255,
# the terminal is left as it was, mouse reporting off, and phone.dat untouched.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
python3 - "$DIR/phone.dat" <<'PY'
import sys
record = bytearray(152)
name = b"Smith"
record[0] = len(name); record[1:1 + len(name)] = name
sys.stdout = open(sys.argv[1], "wb")
sys.stdout.write(bytes(record) + bytes(152 * 998))
PY
cp "$DIR/phone.dat" "$WORK/book.before"

mouse_flags() { tmux -L "$SOCKET" display -p '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}'; }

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
    code=$(wait_exit)
    [ "$code" = 255 ] || fail "exit code $code after $way at the $place"
    expect_terminal_restored
    [ "$(mouse_flags)" = 000 ] || fail "mouse reporting left on after $way at the $place: $(mouse_flags)"
    cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed after $way at the $place"
    # An entry begun is in the book in memory, so the stop kept it in phone.sav; the next
    # start would offer it back. Every run here starts from phone.dat alone.
    if [ "$place" = digit ]; then
      [ -f "$DIR/phone.sav" ] || fail "the entry begun was not kept after $way at the $place"
    fi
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
    code=$(wait_exit)
    [ "$code" = 255 ] || fail "exit code $code after SIG$way at the $place"
    expect_terminal_restored
    [ "$(mouse_flags)" = 000 ] || fail "mouse reporting left on after SIG$way at the $place"
    cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed after SIG$way at the $place"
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
[ "$(wait_exit)" = 255 ] || fail "exit code after the resize test"
expect_terminal_restored
cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed"
echo "PASS"
