# The program in real terminal emulators (xterm, rxvt-unicode, st, pterm) at 80 x 25 under
# a private X server (Xvfb): in each, one session under the emulator's own TERM and again
# under TERM=xterm-256color, a screenshot of the title, the main menu, a match list, a card
# and the help screen each time. The two TERMs' pictures must be the same (where the TERM's
# colours allow it; emulator_shots.py says what is compared) and chosen cells must show the
# colours the program sent for them. In pterm, a click on an input field and on a line of
# the main menu must do what Enter and the line's key do. One word per emulator and TERM:
# pass, FAIL, xfail (a known fault, listed below) or fixed (a known fault gone).
# TELVORA_EMULATOR_SHOTS=DIR keeps the screenshots there as PNG files.
source "$(dirname "$0")/lib.sh"
SHOTS_TOOL="$(dirname "$0")/emulator_shots.py"

# The known faults of today's program: each of these must fail. Delete a line once its
# fault is fixed (the test then says "fixed" for it).
KNOWN_FAULTS=(
)

for tool in Xvfb xdotool import xterm urxvt stterm pterm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
done
fc-list | grep -q "DejaVu Sans Mono" || { echo "FAIL: the font DejaVu Sans Mono is missing (fonts-dejavu)" >&2; exit 1; }

# Everything started here is stopped by its pid on every way out.
XVFB_PID="" EMULATOR_PID="" WATCHDOG_PID=""
stop_display() {
  [ -n "$EMULATOR_PID" ] && kill "$EMULATOR_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "$WATCHDOG_PID" ] && kill "$WATCHDOG_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null
  EMULATOR_PID="" XVFB_PID="" WATCHDOG_PID=""
}
trap 'stop_display; cleanup' EXIT
trap 'exit 1' INT TERM HUP

# Whether display NUMBER is up and ours: its lock file names our X server.
our_display() {
  kill -0 "$XVFB_PID" 2>/dev/null && [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$1-lock")" = "$XVFB_PID" ] &&
    xdpyinfo -display ":$1" >/dev/null 2>&1
}

# A display of our own: the first free one from :90 up.
export HOME XDG_RUNTIME_DIR="$WORK/runtime" LANG=C.UTF-8 LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
for number in $(seq 90 130); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  until_true 100 our_display "$number" && break
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { echo "FAIL: no X server could be started" >&2; exit 1; }
export DISPLAY=":$number"
# Should this shell be killed outright, the X server (and with it every emulator) goes too.
(
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  kill "$XVFB_PID" 2>/dev/null
) >/dev/null 2>&1 &
WATCHDOG_PID=$!

# The emulators, started at 80 x 25 with a command, in DejaVu Sans Mono at 10 points, no
# scroll bar; the TERM each sets for itself.
emulator_command() {
  case $1 in
    xterm) echo "xterm -geometry 80x25 -fa DejaVu\\ Sans\\ Mono -fs 10 -e" ;;
    urxvt) echo "urxvt +sb -geometry 80x25 -fn xft:DejaVu\\ Sans\\ Mono:size=10 -e" ;;
    st) echo "stterm -g 80x25 -f DejaVu\\ Sans\\ Mono:size=10 -e" ;;
    pterm) echo "pterm +sb -geometry 80x25 -fn client:DejaVu\\ Sans\\ Mono\\ 10 -e" ;;
  esac
}
declare -A OWN_TERM=([xterm]=xterm [urxvt]=rxvt-unicode-256color [st]=st-256color [pterm]=xterm)

# The colour form the program picks for a TERM (emulator_shots.py).
colour_form() {
  local colours
  colours=$(tput -T "$1" colors 2>/dev/null || echo 0)
  if [ "$colours" -ge 256 ]; then echo direct
  elif [ "$colours" -ge 16 ]; then echo sixteen
  else echo eight; fi
}

# start_emulator EMULATOR TERM RUN: the program on a fresh copy of the book in the emulator,
# under TERM; sets WINDOW to the emulator's window and OUT to the run's directory.
start_emulator() {
  OUT="$WORK/$3"
  rm -rf "$OUT"
  mkdir -p "$OUT"
  cp -r "$WORK/book" "$OUT/book"
  cat >"$OUT/run.sh" <<SCRIPT
TERM=$2 $(printf '%q' "$BIN") -d $(printf '%q' "$OUT/book") 2>$(printf '%q' "$SANITIZER_DIR/stderr.$3")
echo \$? >$(printf '%q' "$OUT/exit.code")
SCRIPT
  eval "$(emulator_command "$1") bash $(printf '%q' "$OUT/run.sh")" >"$OUT/emulator.log" 2>&1 &
  EMULATOR_PID=$!
  WINDOW=""
  until_true 200 find_window || return 1
  xdotool windowfocus "$WINDOW" 2>/dev/null
  LAST=""
}

# The width and the height of window ID.
window_size() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' '
}

# The largest visible window but the screen's, once it holds 80 x 25 cells of 6 x 12 or more.
find_window() {
  local id best="" width height best_area=0
  for id in $(xdotool search --onlyvisible --class '' 2>/dev/null); do
    read -r width height <<<"$(window_size "$id")"
    [ -n "$height" ] && [ "$width" -lt 1280 ] && [ $((width * height)) -gt $best_area ] &&
      best=$id best_area=$((width * height))
  done
  [ -n "$best" ] && [ $best_area -ge $((480 * 300)) ] && WINDOW=$best
}

# shot NAME [STEPS]: waits until the window shows a new screen, two screenshots in a row
# alike and unlike the last one taken, at most STEPS tries (default 60, about 10 s); keeps it
# as NAME.ppm.
DEADLINE=$((SECONDS + 150))  # past it every wait fails at once, to end in about 3 minutes
shot() {
  local name=$1 steps=${2:-60} previous="$OUT/poll.a" current="$OUT/poll.b"
  rm -f "$previous"
  [ $SECONDS -lt $DEADLINE ] || { echo "out of time before $name" >&2; return 1; }
  for _ in $(seq 1 "$steps"); do
    import -window "$WINDOW" -depth 8 "ppm:$current" 2>/dev/null
    if [ -s "$previous" ] && cmp -s "$current" "$previous" &&
       { [ -z "$LAST" ] || ! cmp -s "$current" "$LAST"; }; then
      mv "$current" "$OUT/$name.ppm"
      LAST="$OUT/$name.ppm"
      return 0
    fi
    mv "$current" "$previous"
    sleep 0.1
  done
  echo "no new screen for $name" >&2
  return 1
}

keys() { xdotool key --delay 80 "$@"; }
typed() { xdotool type --delay 80 "$1"; }

# point COLUMN ROW: the pointer to the centre of the cell (1-based); click COLUMN ROW: a left
# click there.
point() {
  local width height
  read -r width height <<<"$(window_size "$WINDOW")"
  local cw=$((width / 80)) ch=$((height / 25))
  local x=$(((width - 80 * cw) / 2 + ($1 - 1) * cw + cw / 2))
  local y=$(((height - 25 * ch) / 2 + ($2 - 1) * ch + ch / 2))
  xdotool mousemove --window "$WINDOW" "$x" "$y"
}
click() { point "$1" "$2" && xdotool click 1; }

# Waits (at most 10 s) until the emulator has ended; fails unless the program ended with 0.
end_emulator() {
  local pid=$EMULATOR_PID
  until_true 200 eval '! kill -0 "$pid" 2>/dev/null' || { echo "the emulator did not end" >&2; return 1; }
  wait "$pid" 2>/dev/null
  EMULATOR_PID=""
  [ "$(cat "$OUT/exit.code" 2>/dev/null)" = 0 ] || { echo "the program's exit code: $(cat "$OUT/exit.code" 2>/dev/null)" >&2; return 1; }
}

# Stops the emulator of a run that went wrong.
kill_emulator() {
  [ -n "$EMULATOR_PID" ] && kill "$EMULATOR_PID" 2>/dev/null && wait "$EMULATOR_PID" 2>/dev/null
  EMULATOR_PID=""
}

SCREENS="title menu list card help"

# The session of the two runs: the title, the main menu, a match list, a card, the help.
session() {
  shot title || return 1
  keys space; shot menu || return 1
  typed L; shot name || return 1
  typed Smi; shot typed || return 1
  keys Return; shot list || return 1
  typed 1; shot chosen || return 1
  keys Return; shot card || return 1
  keys space; shot again || return 1
  keys Return; shot menu-again || return 1
  keys F1; shot help || return 1
  keys space; shot back || return 1
  typed X; shot save || return 1
  typed n
  end_emulator
}

# run EMULATOR TERM: one session; its screenshots in $WORK/EMULATOR-TERM.
run() {
  # A machine under load may lose an emulator's first start: it gets a second one.
  if ! start_emulator "$1" "$2" "$1-$2"; then
    kill_emulator
    start_emulator "$1" "$2" "$1-$2" ||
      { echo "no window of $1 appeared: $(tail -n 3 "$OUT/emulator.log")" >&2; return 1; }
  fi
  session || { kill_emulator; return 1; }
  local screen failed=0
  for screen in $SCREENS; do
    /usr/bin/python3 "$SHOTS_TOOL" cells "$1" "$(colour_form "$2")" "$screen" "$OUT/$screen.ppm" || failed=1
  done
  return $failed
}

# same EMULATOR TERM_A TERM_B: the screens of the two runs compared.
same() {
  local screen failed=0
  for screen in $SCREENS; do
    /usr/bin/python3 "$SHOTS_TOOL" compare "$1" "$(colour_form "$2")" "$WORK/$1-$2/$screen.ppm" \
      "$(colour_form "$3")" "$WORK/$1-$3/$screen.ppm" 2>"$WORK/compare.txt" && continue
    echo "$screen differs under $2 and $3:" >&2
    cat "$WORK/compare.txt" >&2
    failed=1
  done
  return $failed
}

# In pterm under its own TERM: what a click does, against what the keys do. Sets
# FIELD_CLICK and MENU_CLICK to 0 where the click did what the keys do. The pointer stays in
# column 42, within two rows, so that its moves (reported in mode 1003) are no keys.
FIELD_CLICK=1 MENU_CLICK=1
clicks() {
  start_emulator pterm "${OWN_TERM[pterm]}" pterm-mouse || return 1
  shot title && keys space && shot menu || return 1
  point 42 11
  # Look up, chosen by its key, then by a click on its line.
  typed L; shot by-key && keys Return && shot menu-again || return 1
  click 42 11
  if shot by-click 30; then
    cmp -s "$OUT/by-click.ppm" "$OUT/by-key.ppm" || return 1
    MENU_CLICK=0
  else
    typed L; shot name || return 1
  fi
  # The name to look up, ended by Enter, then by a click on its input field.
  typed Smi; shot typed && keys Return && shot list-by-key || return 1
  typed 1; shot chosen && keys Return && shot card && keys space && shot name-again || return 1
  typed Smi; shot typed-again || return 1
  click 42 13
  if shot list-by-click 30; then
    cmp -s "$OUT/list-by-click.ppm" "$OUT/list-by-key.ppm" || return 1
    FIELD_CLICK=0
  else
    keys Return; shot list || return 1
  fi
  typed 1; shot chosen-again && keys Return && shot card-again || return 1
  keys space; shot name-3 && keys Return && shot menu-3 || return 1
  typed X; shot save || return 1
  typed n
  end_emulator
}

# report NAME STATUS: one word for a check, against the list of known faults; what went
# wrong ($WORK/why.txt) below a failure.
FAILED=0
report() {
  local known=0 entry word
  for entry in "${KNOWN_FAULTS[@]}"; do [ "$entry" = "$1" ] && known=1; done
  case "$known$2" in
    00) word=pass ;;
    01) word=FAIL FAILED=1 ;;
    10) word=fixed ;;
    11) word=xfail ;;
  esac
  printf '%-28s %s\n' "$1" "$word"
  # All of what went wrong for a failure, the start of it for a known fault.
  if [ "$word" = FAIL ]; then
    sed 's/^/    /' "$WORK/why.txt"
  elif [ "$word" = xfail ]; then
    head -n 4 "$WORK/why.txt" | sed 's/^/    /'
  fi
  : >"$WORK/why.txt"
  [ "$word" = fixed ] && echo "  (a known fault no longer shows: delete \"$1\" from KNOWN_FAULTS)"
  return 0
}

keep_shots() {
  [ -n "${TELVORA_EMULATOR_SHOTS:-}" ] || return 0
  local file
  mkdir -p "$TELVORA_EMULATOR_SHOTS"
  for file in "$WORK"/*/*.ppm; do
    [ -e "$file" ] || continue
    case $file in */poll.*) continue ;; esac
    convert "$file" "$TELVORA_EMULATOR_SHOTS/$(basename "$(dirname "$file")")-$(basename "$file" .ppm).png"
  done
}

# The book: two entries that "Smi" finds.
mkdir -p "$WORK/book"
cp "$HELP" "$WORK/book/phone.hlp"
printf '%s\n' "name,street,city,state,zip,home_phone,work_phone,notes" \
  "Ann Smith,12 Elm St,Winter Park,FL,32789,4075550100,4075550199,old friend" \
  "Smithers,1 Oak Rd,Orlando,FL,32801,4075550142,," >"$WORK/book.csv"
"$BIN" -d "$WORK/book" import "$WORK/book.csv" 2>/dev/null || { echo "FAIL: the book could not be imported" >&2; exit 1; }

for emulator in xterm urxvt st pterm; do
  own=${OWN_TERM[$emulator]}
  run "$emulator" "$own" 2>"$WORK/why.txt"
  own_status=$?
  report "$emulator $own" $own_status
  run "$emulator" xterm-256color 2>"$WORK/why.txt"
  status=$?
  if [ $own_status != 0 ]; then
    echo "no pictures under $own to compare with" >>"$WORK/why.txt"
    status=1
  elif [ -e "$WORK/$emulator-xterm-256color/help.ppm" ]; then
    same "$emulator" "$own" xterm-256color 2>>"$WORK/why.txt" || status=1
  fi
  report "$emulator xterm-256color" $status
done

clicks 2>"$WORK/why.txt" || { echo "the click session in pterm went wrong" >>"$WORK/why.txt"; kill_emulator; }
report "pterm field-click" $FIELD_CLICK
report "pterm menu-click" $MENU_CLICK
keep_shots
[ $FAILED = 0 ] && echo "PASS"
exit $FAILED
