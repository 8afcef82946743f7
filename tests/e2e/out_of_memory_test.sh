# Out of memory at start-up, under address-space limits (prlimit --as): the least limit the
# program starts with is found by bisection, then the limit goes down in 25 KB steps until
# the program cannot even be loaded. At each step the program ends with "Runtime error 203
# at ...", exit 203 and the terminal as it was; or, with too little memory to set up the
# terminal, with one line and exit 1; never by an abort (exit 134) or another signal. Just
# below the least limit it is such a stop. Once the refusals have begun, the steps
# are of 100 KB. The commands (export, find, import, sync) under the same sweep end with a
# line that says so and exit 1. Prints the figures.
source "$(dirname "$0")/lib.sh"

# AddressSanitizer cannot run under small address-space limits.
if grep -qa -e __asan_init -e __tsan_init -e __msan_init "$BIN"; then
  echo "not run: a sanitized build"
  echo "PASS"
  exit 0
fi

STEP=25000
DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
write_book "$DIR/phone.dat" "Ada Lovelace"
cp "$DIR/phone.dat" "$WORK/book.before"
# The dynamic loader's own refusal: exit 127 and a line.
unloadable() { [ "$1" = 127 ] && [ "$(grep -c . "$2")" = 1 ]; }

# least LOW HIGH TEST: the least limit in (LOW, HIGH] at which TEST LIMIT succeeds, to a step.
least() {
  local low=$1 high=$2 middle
  while [ $((high - low)) -gt "$STEP" ]; do
    middle=$(((low + high) / 2))
    if "$3" "$middle"; then high=$middle; else low=$middle; fi
  done
  echo "$high"
}

# The full-screen program under LIMIT; OUTCOME becomes started, stop (a 203 stop), refused
# (one line, exit 1), unloadable (the loader's refusal) or what else happened. The terminal
# is checked each time.
run_screen() {
  local PROGRAM=$BIN
  BIN=/usr/bin/prlimit
  launch "$DIR" -- "--as=$1" "$PROGRAM" -d "$DIR"
  BIN=$PROGRAM
  OUTCOME=""
  for _ in $(seq 1 200); do
    if screen | grep -qF "Enter number"; then OUTCOME=started; break; fi
    # The title pause ends at a key; one typed before the pause began is not seen: again.
    screen | grep -qF "Telvora" && text " "
    if [ -s "$WORK/exit.code" ] && [ -s "$WORK/stty.after" ]; then break; fi
    sleep 0.05
  done
  if [ "$OUTCOME" = started ]; then
    keys C-c
    [ "$(wait_exit)" = 255 ] || fail "exit code after Ctrl-C under $1"
  fi
  [ -s "$WORK/exit.code" ] || fail "the program did not end under --as=$1"
  local code errors="$SANITIZER_DIR/stderr.$((RUNS - 1))"
  code=$(cat "$WORK/exit.code")
  if [ "$OUTCOME" = started ]; then
    :
  elif [ "$code" = 203 ] && screen | grep -qF "Runtime error 203 at "; then
    OUTCOME=stop
  elif [ "$code" = 1 ] && [ "$(cat "$errors")" = "telvora: out of memory" ]; then
    OUTCOME=refused
  elif unloadable "$code" "$errors"; then
    OUTCOME=unloadable
  else
    fail "under --as=$1: exit $code"
  fi
  expect_terminal_restored
  end_program
}
starts() { run_screen "$1"; [ "$OUTCOME" = started ]; }

floor=$(least 1000000 64000000 starts) || exit 1
stops=0 refusals=0
limit=$((floor - STEP))
for _ in $(seq 1 400); do
  run_screen "$limit"
  case $OUTCOME in
    stop) stops=$((stops + 1)) ;;
    refused) refusals=$((refusals + 1)) ;;
    unloadable) break ;;
  esac
  # (Near the least limit a run may still start: the loader's layout varies a little.)
  if [ "$OUTCOME" = refused ] && [ "$stops" = 0 ]; then
    fail "just under the least limit ($floor) the program ends with: $OUTCOME"
  fi
  limit=$((limit - (refusals > 0 ? 4 * STEP : STEP)))
done
[ "$OUTCOME" = unloadable ] || fail "the sweep did not reach a limit too small to load the program"
echo "full-screen program: starts with --as=$floor; below it 203 stops at $stops steps," \
  "one-line refusals at $refusals, not loaded at $limit"

# The commands: TOOL_ARGS under LIMIT; the book and the folder as they were before each run.
VCARD="$WORK/ada.vcf"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Byron\r\nTEL;TYPE=HOME:321-555-1234\r\nEND:VCARD\r\n' > "$VCARD"
mkdir -p "$WORK/folder"
run_tool() {
  cp "$WORK/book.before" "$DIR/phone.dat"
  rm -rf "$WORK/folder" "$DIR/.sync"* && mkdir -p "$WORK/folder"
  prlimit "--as=$1" "$BIN" -d "$DIR" "${TOOL_ARGS[@]}" > "$WORK/tool.out" 2> "$WORK/tool.err"
  local code=$?
  if [ "$code" = 0 ]; then
    OUTCOME=ran
  elif [ "$code" = 1 ] && [ "$(wc -l < "$WORK/tool.err")" = 1 ] &&
       grep -q "^telvora: out of memory" "$WORK/tool.err"; then
    OUTCOME=refused
  elif unloadable "$code" "$WORK/tool.err"; then
    OUTCOME=unloadable
  else
    echo "FAIL: ${TOOL_ARGS[*]} under --as=$1: exit $code: $(head -c 300 "$WORK/tool.err")" >&2
    exit 1
  fi
}
runs() { run_tool "$1"; [ "$OUTCOME" = ran ]; }

for tool in export find import sync; do
  case $tool in
    export) TOOL_ARGS=(export) ;;
    find) TOOL_ARGS=(find Ada) ;;
    import) TOOL_ARGS=(import "$VCARD") ;;
    sync) TOOL_ARGS=(sync "$WORK/folder") ;;
  esac
  run_tool 64000000
  [ "$OUTCOME" = ran ] || { echo "FAIL: $tool does not run with 64 MB" >&2; exit 1; }
  tool_floor=$(least 1000000 64000000 runs) || exit 1
  refusals=0
  limit=$((tool_floor - STEP))
  for _ in $(seq 1 400); do
    run_tool "$limit"
    [ "$OUTCOME" = unloadable ] && break
    [ "$OUTCOME" = refused ] && refusals=$((refusals + 1))
    limit=$((limit - (refusals > 4 ? 4 * STEP : STEP)))
  done
  [ "$refusals" -gt 0 ] || { echo "FAIL: $tool was never refused for memory" >&2; exit 1; }
  echo "$tool: runs with --as=$tool_floor; below it refused for memory at $refusals steps"
done
echo "PASS"
