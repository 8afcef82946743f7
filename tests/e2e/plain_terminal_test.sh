# Terminals without an alternate screen (vt100, linux): the user's screen cannot be put
# back, so the program's last picture is cleared at the end, whether the program exits or
# stops; a stop's line stands alone at the top. The shell is left clean.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"

# Prints the pane's lines that are not blank.
written_lines() { screen | grep -v '^ *$' || true; }

for terminal in vt100 linux; do
  for way in exit break hangup; do
    start_at_menu "$DIR" TERM=$terminal
    case $way in
      exit) text "X"; wait_for "Do you want to save the file ?"; text "N"; expected_code=0; expected="" ;;
      break) keys C-c; expected_code=255; expected="^C" ;;
      hangup) kill -s TERM "$(program_pid)"; expected_code=255; expected="" ;;
    esac
    code=$(wait_exit)
    [ "$code" = "$expected_code" ] || fail "exit code $code at the $way on $terminal"
    expect_terminal_restored
    [ "$(written_lines)" = "$expected" ] || fail "the screen left at the $way on $terminal is not clean"
    end_program
  done
done
echo "PASS"
