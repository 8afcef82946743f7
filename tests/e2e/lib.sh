# Shared steps of the end-to-end tests: the real binary in a private tmux server at 80 x 25.
#
# A test script is called as: bash NAME_test.sh PATH/TO/telvora PATH/TO/phone.hlp BUILD_DIR
# and sources this file. It gets $BIN, $HELP, $BUILD, a fresh directory $WORK, HOME set to
# the empty $WORK/home (no test touches the real home's book), and these steps:
#   start_program DIR [VAR=VALUE ...]  runs telvora on the book in DIR, in DIR (environment
#                      additions allowed)
#   launch DIR [VAR=VALUE ...] [-- ARG ...]  runs telvora in DIR with the arguments given
#   keys KEY...        tmux key names (Enter, Escape, F1, Left, C-c, ...)
#   text STRING        types STRING literally
#   screen             prints the pane's text; screen_colours prints it with SGR colours;
#                      screen_shown what each cell shows (equal however it was drawn)
#   wait_for TEXT      waits (at most 10 s) until TEXT stands on the screen
#   wait_exit          waits until the program has ended; prints its exit code
#   pane_flags         prints cursor_flag,alternate_on of the pane
#   fail MESSAGE       ends the test with a message and the screen
# In a build with AddressSanitizer and UndefinedBehaviorSanitizer their reports go to files
# (a terminal in tmux would swallow them); any report fails the test when it ends.
set -u

BIN=$(readlink -f "$1")
HELP=$(readlink -f "$2")
BUILD=$(readlink -f "${3:-$(dirname "$BIN")/..}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/telvora-e2e-XXXXXX")
SOCKET="telvora-e2e-$$"
# The book's directory comes from -d, the environment or the home directory: the tests' own.
export HOME="$WORK/home"
mkdir -p "$HOME"
unset TELVORA_BOOK_DIR XDG_DATA_HOME

# Every sanitized process of the test, in tmux or not, writes its report to
# $SANITIZER_DIR/report.PID; the runner's options stay, the log path is ours. GCC's
# UndefinedBehaviorSanitizer beside AddressSanitizer ignores log_path and writes to standard
# error, so the program in tmux has its standard error in $SANITIZER_DIR/stderr.N as well.
SANITIZER_DIR="$WORK/sanitizer"
RUNS=0
mkdir -p "$SANITIZER_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path='$SANITIZER_DIR/report'"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}:log_path='$SANITIZER_DIR/report'"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}log_path='$SANITIZER_DIR/report'"

# Fails when a sanitizer has written a report, printing the first lines of each.
check_sanitizer_reports() {
  local reports=() file
  for file in "$SANITIZER_DIR"/report.*; do [ -e "$file" ] && reports+=("$file"); done
  for file in "$SANITIZER_DIR"/stderr.*; do
    [ -e "$file" ] && grep -qE 'runtime error:|Sanitizer' "$file" && reports+=("$file")
  done
  [ ${#reports[@]} = 0 ] && return 0
  echo "FAIL: ${#reports[@]} sanitizer report(s)" >&2
  for file in "${reports[@]}"; do
    echo "--- ${file##*/} ---" >&2
    head -n 40 "$file" >&2
  done
  return 1
}

# Ends the tmux server and waits (at most 10 s) until the processes of its panes have gone,
# so that what they write at their end (a sanitizer's report among it) is complete.
stop_tmux() {
  local pids="" pid children
  local queue
  queue=$(tmux -L "$SOCKET" list-panes -a -F '#{pane_pid}' 2>/dev/null)
  while [ -n "$queue" ]; do
    children=""
    for pid in $queue; do
      pids+=" $pid"
      children+=" $(ps -o pid= --ppid "$pid" 2>/dev/null)"
    done
    queue=$(echo $children)
  done
  tmux -L "$SOCKET" kill-server 2>/dev/null
  [ -n "$pids" ] || return 0
  pids=$(echo $pids | tr ' ' ,)
  # A process that has ended but waits to be reaped (state Z) counts as gone.
  for _ in $(seq 1 200); do
    ps -o stat= -p "$pids" 2>/dev/null | grep -qv '^Z' || return 0
    sleep 0.05
  done
}

cleanup() {
  stop_tmux
  local clean=0
  check_sanitizer_reports || clean=1
  rm -rf "$WORK"
  [ "$clean" = 0 ] || exit 1
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 || true
  exit 1
}

# Runs the program in DIR inside a shell that records the terminal's modes before and
# after, and the exit code, then stays so that the terminal can still be read.
launch() {
  local dir=$1
  shift
  local env_args="" program_args=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    env_args+=" $(printf '%q' "$1")"
    shift
  done
  [ $# -gt 0 ] && shift
  for argument in "$@"; do program_args+=" $(printf '%q' "$argument")"; done
  cat > "$WORK/run.sh" <<SCRIPT
cd $(printf '%q' "$dir") || exit 1
stty -g > $(printf '%q' "$WORK/stty.before")
env$env_args $(printf '%q' "$BIN")$program_args 2> $(printf '%q' "$SANITIZER_DIR/stderr.$RUNS")
status=\$?
cat $(printf '%q' "$SANITIZER_DIR/stderr.$RUNS") >&2
echo \$status > $(printf '%q' "$WORK/exit.code")
stty -g > $(printf '%q' "$WORK/stty.after")
exec sleep 600
SCRIPT
  tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
    -e TERM=tmux-256color -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e "ASAN_OPTIONS=$ASAN_OPTIONS" \
    -e "UBSAN_OPTIONS=$UBSAN_OPTIONS" -e "LSAN_OPTIONS=$LSAN_OPTIONS" "bash $WORK/run.sh"
  tmux -L "$SOCKET" set -g status off
  RUNS=$((RUNS + 1))
}

# The program on the book in DIR, started in DIR.
start_program() {
  local dir=$1
  shift
  launch "$dir" "$@" -- -d "$dir"
}

keys() { tmux -L "$SOCKET" send-keys "$@"; }
text() { tmux -L "$SOCKET" send-keys -l -- "$1"; }
screen() { tmux -L "$SOCKET" capture-pane -p; }
screen_colours() { tmux -L "$SOCKET" capture-pane -p -e; }
# What the pane shows, cell by cell (shown_screen.py): equal for one screen however drawn.
screen_shown() { tmux -L "$SOCKET" capture-pane -p -e -N | /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/shown_screen.py"; }
pane_flags() { tmux -L "$SOCKET" display -p '#{cursor_flag},#{alternate_on}'; }

wait_for() {
  local wanted=$1
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$wanted" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $wanted"
}

wait_exit() {
  for _ in $(seq 1 200); do
    if [ -s "$WORK/exit.code" ] && [ -s "$WORK/stty.after" ]; then
      cat "$WORK/exit.code"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}

# The terminal's modes after the program are those it had before.
expect_terminal_restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal modes changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  [ "$(pane_flags)" = "1,0" ] || fail "cursor hidden or alternate screen still on: $(pane_flags)"
}

# The process id of the program running in the pane (the child of the pane's shell).
program_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$SOCKET" display -p '#{pane_pid}')
  ps -o pid= --ppid "$shell_pid" | awk '$1 != "" { print $1; exit }'
}

# Ends the tmux server and forgets the last run, so that a script can start another.
end_program() {
  stop_tmux
  rm -f "$WORK/exit.code" "$WORK/stty.before" "$WORK/stty.after"
}

# Starts the program in DIR (made if needed) and passes the title to the main menu.
start_at_menu() {
  mkdir -p "$1"
  start_program "$@"
  wait_for "Telvora"
  text " "
  wait_for "Enter number"
}

# Typing entries with E at the main menu.
# field PROMPT [TEXT]: waits for the question, types TEXT and ends the field with Enter.
field() {
  wait_for "$1"
  [ -n "${2-}" ] && text "$2"
  keys Enter
}

# enter_entry NAME STREET CITY STATE ZIP HOME WORK NOTES
# HOME is typed digit by digit; a leading "+" stands for Enter at the area code.
# An empty WORK answers n to the work phone question.
enter_entry() {
  wait_for "Enter number"
  text "e"
  field "What is the Name ?" "$1"
  field "What is the Address ?" "$2"
  field "What is the City ?" "$3"
  field "What is the State ?" "$4"
  field "What is the Zip Code ?" "$5"
  wait_for "What is the Phone # ?"
  local home=$6
  if [ "${home:0:1}" = "+" ]; then
    keys Enter
    home=${home:1}
  fi
  text "$home"
  wait_for "Is there a Work Phone ?"
  if [ -n "$7" ]; then
    text "Y"
    wait_for "What is the Work # ?"
    text "$7"
  else
    text "n"
  fi
  field "What is the Note ?" "$8"
  wait_for "Press Any Key to Continue"
  text " "
}

# The pane's terminal device, and the state letter of a process (T: stopped).
pane_tty() { tmux -L "$SOCKET" display -p '#{pane_tty}'; }
process_state() { ps -o stat= -p "$1" | cut -c1; }
# until_true STEPS COMMAND...: runs COMMAND every 50 ms until it succeeds, at most STEPS times.
until_true() {
  local steps=$1
  shift
  for _ in $(seq 1 "$steps"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
# Whether the program $PID is stopped (job control) or running.
is_stopped() { [ "$(process_state "$PID")" = T ]; }
is_running() { [ "$(process_state "$PID")" != T ]; }

# At the main menu: X, then Y at the save question; the program must end with exit code 0.
exit_saving() {
  wait_for "Enter number"
  text "X"
  wait_for "Do you want to save the file ?"
  text "Y"
  local code
  code=$(wait_exit)
  [ "$code" = 0 ] || fail "exit code $code after X and Y"
}

# name_search TEXT SLOT: at the name window, types TEXT, then SLOT at "Which one ? ".
name_search() {
  wait_for "What is the Name ?"
  text "$1"
  keys Enter
  wait_for "Which one ?"
  text "$2"
  keys Enter
}

# At "Delete this number ?": y, then y at "Are you SURE ?"; Enter at the name window that
# follows goes back to the main menu.
delete_confirmed() {
  wait_for "Delete this number ?"
  text "y"
  wait_for "Are you SURE ?"
  text "y"
  wait_for "What is the Name ?"
  keys Enter
}

# expect_golden_text NAME: the pane's text is the text of the golden screen
# tests/golden/NAME.txt, which a unit test keeps (blanks at the ends of rows aside).
expect_golden_text() {
  local golden
  golden="$(dirname "${BASH_SOURCE[0]}")/../golden/$1.txt"
  [ -s "$golden" ] || fail "no golden screen $golden"
  diff <(sed -n '2,26p' "$golden" | sed 's/ *$//') <(screen | sed 's/ *$//') > "$WORK/golden.diff" ||
    fail "the screen differs from $golden: $(cat "$WORK/golden.diff")"
}

# write_book FILE [NAME ...]: a whole phone.dat (999 free records) with an entry of each NAME,
# its name alone, in the first slots.
write_book() {
  python3 - "$@" <<'PY'
import os, sys
path, names = sys.argv[1], [os.fsencode(name) for name in sys.argv[2:]]
book = bytearray(999 * 152)
for slot, name in enumerate(names):
    assert 0 < len(name) <= 25, name
    book[slot * 152] = len(name)
    book[slot * 152 + 1:slot * 152 + 1 + len(name)] = name
open(path, "wb").write(bytes(book))
PY
}

# book_names FILE: the names in a book file, one a line, in slot order.
book_names() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for at in range(0, len(data) - 151, 152):
    if data[at]:
        print(data[at + 1:at + 1 + data[at]].decode("latin-1"))
PY
}

# The pane's mouse reporting (any motion, buttons, SGR form): 000 when it is off.
mouse_flags() { tmux -L "$SOCKET" display -p '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}'; }

# An entry begun at the main menu: the name Jo, the address fields passed with Enter, the
# program at the home phone's digits with 40 typed.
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

# expect_outside_end DIR END WANTED WHAT [KEPT]: after the program on the book in DIR (its
# phone.dat copied to $WORK/book.before) was ended from outside (a signal, a fault), it ended
# as WANTED (END, the exit code or how it ended, is what it did), the terminal is as it was,
# mouse reporting off, phone.dat untouched, and phone.sav as KEPT says: "-" (the default) not
# looked at, "none" not written, else a whole book holding the names KEPT (spaces between).
# WHAT ends each failure message ("after SIGTERM at the menu").
expect_outside_end() {
  local dir=$1 end=$2 wanted=$3 what=$4 kept=${5:--}
  [ "$end" = "$wanted" ] || fail "ended with $end, not $wanted, $what"
  expect_terminal_restored
  [ "$(mouse_flags)" = 000 ] || fail "mouse reporting left on $what: $(mouse_flags)"
  cmp -s "$dir/phone.dat" "$WORK/book.before" || fail "phone.dat changed $what"
  case $kept in
    -) ;;
    none) [ ! -e "$dir/phone.sav" ] || fail "phone.sav written for an unchanged book $what" ;;
    *)
      [ "$(stat -c %s "$dir/phone.sav" 2>/dev/null)" = $((999 * 152)) ] ||
        fail "no whole phone.sav $what"
      [ "$(book_names "$dir/phone.sav" | tr '\n' ' ')" = "$kept " ] ||
        fail "phone.sav holds $(book_names "$dir/phone.sav" | tr '\n' ' ')not $kept $what"
      ;;
  esac
}
