# A print scheduler that takes the connection and never answers: once the time limit has
# passed, P's window says so (the golden screen tests/golden/print_fault_no_answer.txt) and
# the program goes on; SIGTERM, SIGHUP and the break key end it while it waits (exit 255,
# the break key's ^C line, no run-time error). The times are shown in the test's output.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_lib.sh"

start_silent_scheduler
BOOK="$WORK/book"
mkdir -p "$BOOK"
write_book "$BOOK/phone.dat" "Adams, Ann"

# Starts the program, passes the title and answers P and Y (at $asked, in nanoseconds);
# comes back once the program waits on the scheduler.
print_into_silence() {
  local before
  before=$(silent_connections)
  start_at_menu "$BOOK" "${SILENT_ENV[@]}" "$@"
  text "P"
  wait_for "Do you want to Print ALL phone numbers ?"
  asked=$(date +%s%N)
  text "Y"
  for _ in $(seq 1 200); do
    [ "$(silent_connections)" -gt "$before" ] && return 0
    sleep 0.05
  done
  fail "the program did not reach the scheduler"
}

# The time limit: the window comes by itself, without any key (wait_for allows 10 s;
# without a limit libcups waits a minute). The time it took is shown in the test's output.
for default in "" "LPDEST=cards"; do
  print_into_silence ${default:+"$default"}
  wait_for "Press Any Key to Continue"
  shown=$(date +%s%N)
  expect_golden_text print_fault_no_answer
  [ -s "$WORK/exit.code" ] && fail "the program ended with a silent scheduler"
  echo "silent scheduler (${default:-server default}): the window after" \
    "$(((shown - asked) / 1000000)) ms"
  text " "
  wait_for "Enter number"
  text "X"
  wait_for "Do you want to save the file ?"
  text "N"
  code=$(wait_exit)
  [ "$code" = "0" ] || fail "exit code $code after the silent scheduler (${default:-server default})"
  expect_terminal_restored
  end_program
done

# The signals and the break key end the wait; a window would mean that the wait went on to
# the time limit instead.
for ending in TERM HUP break; do
  print_into_silence
  sent=$(date +%s%N)
  if [ "$ending" = break ]; then
    keys C-c
  else
    kill -"$ending" "$(program_pid)"
  fi
  code=$(wait_exit)
  ended=$(date +%s%N)
  [ "$code" = "255" ] || fail "exit code $code after $ending while printing"
  echo "$ending while the scheduler is silent: ended after $(((ended - sent) / 1000000)) ms"
  if screen | grep -q "Runtime error"; then fail "a run-time error after $ending"; fi
  if screen | grep -q "For reference"; then fail "a printer window after $ending"; fi
  if [ "$ending" = break ]; then
    screen | grep -q "^\^C" || fail "no ^C line after the break key"
  fi
  end_program
done

echo "PASS"
