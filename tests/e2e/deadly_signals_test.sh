# Signals from another process that would end the process by their default action: every
# real-time signal, and the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) sent by
# kill, sigqueue or tgkill, which are no fault of the program's. Each ends the program as a
# termination does: exit 255, the terminal as it was, mouse reporting off, phone.dat
# untouched, and an entry begun kept whole in phone.sav.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
write_book "$DIR/phone.dat" Smith
cp "$DIR/phone.dat" "$WORK/book.before"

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

# end_by WAY SIGNAL [PLACE]: the signal sent at an entry begun (or at the menu, where there
# is nothing to keep) ends the program as a termination.
end_by() {
  local way=$1 number=$2 place=${3:-entry} what="$2 sent by $1"
  start_at_menu "$DIR"
  [ "$place" = menu ] && sleep 0.1 || begin_entry
  send "$way" "$(program_pid)" "$number" || fail "could not send $what"
  local kept="Smith Jo"
  [ "$place" = menu ] && kept=none
  expect_outside_end "$DIR" "$(wait_exit)" 255 "after signal $what" "$kept"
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
