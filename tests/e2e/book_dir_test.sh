# Where the real binary keeps the book and finds its help, started from an unrelated
# directory: -d, else $TELVORA_BOOK_DIR, else $XDG_DATA_HOME/telvora, else
# ~/.local/share/telvora, made with mode 0700; the help pages of the book's directory, else
# those at ../share/telvora beside the program (the build tree's, or a copy moved to another
# prefix). The stops that a new user meets first leave a line in words under the stop line:
# F1 with no help file anywhere (002), a phone.dat shorter than a book (100). No printer is
# no stop: a window says what to do, and the program goes on.
source "$(dirname "$0")/lib.sh"

ELSEWHERE="$WORK/elsewhere"
mkdir -p "$ELSEWHERE"
BOOK_SIZE=151848

# The pane's text with wrapped lines joined, as the program wrote them.
joined_screen() { tmux -L "$SOCKET" capture-pane -p -J; }

# session_in EXPECTED_DIR [VAR=VALUE ...] [-- ARG ...]: one session from $ELSEWHERE, past the
# title, then X and N; the book must then be in EXPECTED_DIR and nowhere else.
session_in() {
  local expected=$1
  shift
  launch "$ELSEWHERE" "$@"
  wait_for "Telvora"
  text " "
  wait_for "Enter number"
  text "x"
  wait_for "Do you want to save the file ?"
  text "n"
  local code
  code=$(wait_exit)
  end_program
  [ "$code" = 0 ] || fail "exit code $code for the book in $expected"
  [ "$(stat -c %s "$expected/phone.dat" 2>/dev/null)" = $BOOK_SIZE ] ||
    fail "no new book in $expected: $(ls -la "$expected" 2>&1)"
  [ -z "$(ls -A "$ELSEWHERE")" ] || fail "files where the program was started: $(ls -A "$ELSEWHERE")"
}

# private DIR...: each was made with mode 0700.
private() {
  local dir
  for dir in "$@"; do
    [ "$(stat -c %a "$dir")" = 700 ] || fail "$dir has mode $(stat -c %a "$dir")"
  done
}

# --- The order of the sources; each directory is made, parents too.
OPTION="$WORK/option/book" ENVIRONMENT="$WORK/env/book" XDG="$WORK/xdg"
session_in "$OPTION" "TELVORA_BOOK_DIR=$ENVIRONMENT" "XDG_DATA_HOME=$XDG" -- -d "$OPTION"
private "$OPTION" "$WORK/option"
[ ! -e "$ENVIRONMENT" ] && [ ! -e "$XDG" ] && [ ! -e "$HOME/.local" ] || fail "-d: other directories made"
session_in "$ENVIRONMENT" "TELVORA_BOOK_DIR=$ENVIRONMENT" "XDG_DATA_HOME=$XDG"
[ ! -e "$XDG" ] || fail "TELVORA_BOOK_DIR: the XDG directory was made"
session_in "$XDG/telvora" "XDG_DATA_HOME=$XDG"
private "$XDG" "$XDG/telvora"
session_in "$HOME/.local/share/telvora" "TELVORA_BOOK_DIR=" "XDG_DATA_HOME=relative/ignored"
private "$HOME/.local" "$HOME/.local/share" "$HOME/.local/share/telvora"
[ ! -e "$ELSEWHERE/relative" ] || fail "a relative XDG_DATA_HOME was used"
# A relative -d is taken from where the program starts; an existing directory keeps its mode.
mkdir -m 0755 "$ELSEWHERE/mine"
launch "$ELSEWHERE" -- -d mine
wait_for "Telvora"
keys C-c
[ "$(wait_exit)" = 255 ] || fail "exit code after Ctrl-C with -d mine"
end_program
[ -f "$ELSEWHERE/mine/phone.dat" ] && [ "$(stat -c %a "$ELSEWHERE/mine")" = 755 ] ||
  fail "-d mine: $(ls -la "$ELSEWHERE/mine")"
rm -rf "$ELSEWHERE/mine"

# A book's directory that cannot be one: one line, exit code 1, nothing drawn.
touch "$WORK/a-file"
CODE=0
"$BIN" -d "$WORK/a-file/book" < /dev/null > "$WORK/out" 2> "$WORK/err" || CODE=$?
[ "$CODE" = 1 ] && [ "$(cat "$WORK/err")" = "telvora: the book's directory $WORK/a-file/book cannot be made: $WORK/a-file is not a directory" ] ||
  fail "a file in the way: exit code $CODE, $(cat "$WORK/err")"

# --- The help pages. Line 1 of page 0 of the built file, and a file of the user's own.
INSTALLED_TITLE=$(python3 - "$HELP" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
print(data[1:1 + data[0]].decode("cp437").strip())
PY
)
make_own_help() {
  python3 - "$1" <<'PY'
import sys
page = bytearray(20 * 77)
title = b"MY OWN HELP PAGES"
page[0] = len(title); page[1:1 + len(title)] = title
open(sys.argv[1], "wb").write(bytes(page) * 6)
PY
}

# shows_help DIR TITLE [-- ARG ...]: F1 at the menu of the book in DIR shows TITLE.
shows_help() {
  local dir=$1 title=$2
  shift 2
  mkdir -p "$dir"
  launch "$ELSEWHERE" "$@"
  wait_for "Telvora"
  text " "
  wait_for "Enter number"
  keys F1
  wait_for "Help Screen"
  wait_for "$title"
  text " "
  wait_for "Enter number"
  text "x"
  wait_for "Do you want to save the file ?"
  text "n"
  [ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit.code") after F1 in $dir"
  end_program
}

# The build tree's program finds the build tree's help file.
shows_help "$WORK/plain" "$INSTALLED_TITLE" -- -d "$WORK/plain"
# Pages of the user's own in the book's directory come first.
mkdir -p "$WORK/own"
make_own_help "$WORK/own/phone.hlp"
shows_help "$WORK/own" "MY OWN HELP PAGES" -- -d "$WORK/own"
# A copy of the program under another prefix finds the help file of that prefix.
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/telvora"
cp "$BIN" "$WORK/prefix/bin/telvora"
make_own_help "$WORK/prefix/share/telvora/phone.hlp"
REAL_BIN=$BIN
BIN="$WORK/prefix/bin/telvora"
shows_help "$WORK/moved" "MY OWN HELP PAGES" -- -d "$WORK/moved"

# Neither: F1 stops with error 2, and the line under it says where help was looked for.
rm -r "$WORK/prefix/share"
mkdir -p "$WORK/helpless"
launch "$ELSEWHERE" -- -d "$WORK/helpless"
wait_for "Telvora"
text " "
wait_for "Enter number"
keys F1
CODE=$(wait_exit)
[ "$CODE" = 2 ] || fail "F1 without a help file: exit code $CODE"
joined_screen | grep -qxF "Runtime error 002 at 0201:0000." || fail "no stop line for the missing help file"
WORDS="The help file was not found: telvora looked for $WORK/helpless/phone.hlp and $WORK/prefix/share/telvora/phone.hlp."
joined_screen | grep -qF "$WORDS" || fail "no words for the missing help file"
expect_terminal_restored
end_program
BIN=$REAL_BIN

# A start on the book in DIR that stops at its load: the exit CODE, the stop LINE and the
# WORDS under it on the screen, the terminal given back; WHAT names the case.
expect_load_stop() {
  local what=$1 dir=$2 code=$3 line=$4 words=$5
  launch "$ELSEWHERE" -- -d "$dir"
  CODE=$(wait_exit)
  [ "$CODE" = "$code" ] || fail "$what: exit code $CODE"
  joined_screen | grep -qxF "$line" || fail "no stop line for $what"
  joined_screen | grep -qF "$words" || fail "no words for $what"
  expect_terminal_restored
  end_program
}

# --- A phone.dat shorter than a book: error 100 at start-up, the book left as it was.
SHORT="$WORK/short"
mkdir -p "$SHORT"
head -c 1000 /dev/zero > "$SHORT/phone.dat"
cp "$SHORT/phone.dat" "$WORK/short.before"
expect_load_stop "a short phone.dat" "$SHORT" 100 "Runtime error 100 at 0102:0007." \
  "$SHORT/phone.dat is shorter than a whole book (151,848 bytes): it may be damaged or from another program. Nothing was changed."
cmp -s "$SHORT/phone.dat" "$WORK/short.before" || fail "the short phone.dat was changed"

# --- A phone.dat longer than a book can be (10 GB, sparse): error 108 at once, nothing read
# into memory past the limit, the file left as it was; find and export say the same.
LONG="$WORK/long"
mkdir -p "$LONG"
truncate -s 10G "$LONG/phone.dat"
expect_load_stop "a 10 GB phone.dat" "$LONG" 108 "Runtime error 108 at 0102:03E8." \
  "$LONG/phone.dat is longer than a book can be (at most 1 MiB; a whole book is 151,848 bytes)"
[ "$(stat -c %s "$LONG/phone.dat")" = 10737418240 ] || fail "the long phone.dat was changed"
for command in "find x" export; do
  OUT=$("$REAL_BIN" -d "$LONG" $command 2>&1) && fail "$command on the long phone.dat: exit 0"
  [ "$OUT" = "telvora: cannot read the book $LONG/phone.dat: Runtime error 108 at 0102:03E8: the file is longer than a book can be (1 MiB)" ] ||
    fail "$command on the long phone.dat: $OUT"
done

# --- No print server at all: P shows a window that says how to set one up (its golden
# screen is tests/golden/print_fault_no_server.txt), and any key goes back to the menu.
PRINTING="$WORK/printing"
mkdir -p "$PRINTING"
write_book "$PRINTING/phone.dat" Smith
cp "$PRINTING/phone.dat" "$WORK/printing.before"
launch "$ELSEWHERE" "CUPS_SERVER=$WORK/no-print-server.sock" "LPDEST=" "PRINTER=" -- -d "$PRINTING"
wait_for "Telvora"
text " "
wait_for "Enter number"
text "p"
wait_for "Do you want to Print ALL phone numbers ?"
text "y"
wait_for "Press Any Key to Continue"
expect_golden_text print_fault_no_server
[ -s "$WORK/exit.code" ] && fail "the program ended without a print server"
text " "
wait_for "Enter number"
text "x"
wait_for "Do you want to save the file ?"
text "n"
CODE=$(wait_exit)
[ "$CODE" = 0 ] || fail "exit code $CODE after printing without a print server"
expect_terminal_restored
[ -e "$PRINTING/phone.sav" ] && fail "a phone.sav after printing without a print server"
cmp -s "$PRINTING/phone.dat" "$WORK/printing.before" || fail "the book was changed"
end_program
echo "PASS"
