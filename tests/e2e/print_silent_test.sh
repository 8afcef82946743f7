# A print scheduler that takes the connection and never answers: P stops the program with
# run-time error 152 once the time limit has passed, and SIGTERM, SIGHUP and the break key
# end it while it waits (exit 255, the break key's ^C line, no run-time error). The times
# are shown in the test's output.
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

# The time limit: the stop comes by itself, without any key (wait_exit allows 10 s; without
# a limit libcups waits a minute). The time it took is shown in the test's output.
for default in "" "LPDEST=cards"; do
  print_into_silence ${default:+"$default"}
  code=$(wait_exit)
  ended=$(date +%s%N)
  [ "$code" = "152" ] || fail "exit code $code with a silent scheduler (${default:-server default})"
  screen | grep -q "Runtime error 152 at 0401:0001\." || fail "no stop line for 152"
  expect_terminal_restored
  echo "silent scheduler (${default:-server default}): 152 after" \
    "$(((ended - asked) / 1000000)) ms"
  end_program
done

# The signals and the break key end the wait; a 152 would mean that the wait went on to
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
  if [ "$ending" = break ]; then
    screen | grep -q "^\^C" || fail "no ^C line after the break key"
  fi
  end_program
done

echo "PASS"
