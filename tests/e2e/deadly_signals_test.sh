# Signals from another process that would end the process by their default action: every
# real-time signal, and the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) sent by
# kill, sigqueue or tgkill, which are no fault of the program's. Each ends the program as a
# termination does: exit 255, the terminal as it was, mouse reporting off, phone.dat
# untouched, and an entry begun kept whole in phone.sav.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
python3 - "$DIR/phone.dat" <<'PY'
import sys
record = bytearray(152)
name = b"Smith"
record[0] = len(name); record[1:1 + len(name)] = name
open(sys.argv[1], "wb").write(bytes(record) + bytes(152 * 998))
PY
cp "$DIR/phone.dat" "$WORK/book.before"

mouse_flags() { tmux -L "$SOCKET" display -p '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}'; }

# send WAY PID SIGNAL: kill, sigqueue (with a value, as a real-time signal is sent) or tgkill.
send() {
  python3 - "$@" <<'PY'
import ctypes, sys
way, pid, signal_number = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
libc = ctypes.CDLL(None, use_errno=True)
if way == "kill":
    result = libc.kill(pid, signal_number)
elif way == "sigqueue":
    result = libc.sigqueue(pid, signal_number, ctypes.c_void_p(7))
else:
    result = libc.tgkill(pid, pid, signal_number)
sys.exit(f"{way}: errno {ctypes.get_errno()}" if result != 0 else 0)
PY
}

# The names in a book file, one a line.
names() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for at in range(0, len(data) - 151, 152):
    if data[at]:
        print(data[at + 1:at + 1 + data[at]].decode("latin-1"))
PY
}

# An entry begun: its name and address typed, the program at the home phone's digits.
begin_entry() {
  text "E"
  field "What is the Name ?" "Jo"
  field "What is the Address ?"
  field "What is the City ?"
  field "What is the State ?"
  field "What is the Zip Code ?"
  wait_for "What is the Phone #"
  text "40"
  sleep 0.1
}

# end_by WAY SIGNAL [PLACE]: the signal sent at an entry begun (or at the menu, where there
# is nothing to keep) ends the program as a termination.
end_by() {
  local way=$1 number=$2 place=${3:-entry} what="$2 sent by $1"
  start_at_menu "$DIR"
  [ "$place" = menu ] && sleep 0.1 || begin_entry
  send "$way" "$(program_pid)" "$number" || fail "could not send $what"
  local code
  code=$(wait_exit)
  [ "$code" = 255 ] || fail "exit code $code after signal $what"
  expect_terminal_restored
  [ "$(mouse_flags)" = 000 ] || fail "mouse reporting left on after signal $what"
  cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed after signal $what"
  if [ "$place" = menu ]; then
    [ -e "$DIR/phone.sav" ] && fail "phone.sav written for an unchanged book after signal $what"
    end_program
    return
  fi
  [ "$(stat -c %s "$DIR/phone.sav" 2>/dev/null)" = $((999 * 152)) ] ||
    fail "no whole phone.sav after signal $what"
  [ "$(names "$DIR/phone.sav" | tr '\n' ' ')" = "Smith Jo " ] ||
    fail "phone.sav does not hold the entry begun after signal $what: $(names "$DIR/phone.sav")"
  rm -f "$DIR/phone.sav"
  end_program
}

for name in SEGV BUS FPE ILL ABRT; do
  for way in kill sigqueue tgkill; do
    end_by "$way" "$(kill -l "$name")"
  done
done

# Every real-time signal at the menu; the first, a middle one and the last at an entry begun.
first=$(kill -l RTMIN) last=$(kill -l RTMAX)
for number in $(seq "$first" "$last"); do
  end_by sigqueue "$number" menu
done
for number in "$first" $(((first + last) / 2)) "$last"; do
  end_by kill "$number"
done
echo "PASS"
