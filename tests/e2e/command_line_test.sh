# The command line of the real binary: --help and --version answer on standard output with
# exit code 0, a misuse gives the usage on standard error and exit code 2, and none of them
# draws on the terminal or makes a file, neither where it is started nor in the home
# directory's book.
source "$(dirname "$0")/lib.sh"

EMPTY="$WORK/empty"
mkdir -p "$EMPTY"
VERSION=$(sed -n 's/^set(TELVORA_VERSION \([^ )]*\))$/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$VERSION" ] || fail "no TELVORA_VERSION in CMakeLists.txt"
USAGE="Usage: telvora [-d DIR] [--colours WORD] [-h | --help] [-V | --version]"

# run WORDS...: the program in $EMPTY without a terminal; sets CODE, OUT and ERR.
run() {
  CODE=0
  (cd "$EMPTY" && "$BIN" "$@" < /dev/null > "$WORK/out" 2> "$WORK/err") || CODE=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

for words in "--help" "-h" "-d $WORK/b -h"; do
  run $words
  [ "$CODE" = 0 ] || fail "$words: exit code $CODE"
  [ -z "$ERR" ] || fail "$words: standard error: $ERR"
  [ "$(head -n 1 <<< "$OUT")" = "$USAGE" ] || fail "$words: the first line: $(head -n 1 <<< "$OUT")"
  for part in "Keys:" "F1 help" "phone.dat" "phone.hlp" "TELVORA_BOOK_DIR" "XDG_DATA_HOME" \
              "The installed help pages: $HELP"; do
    grep -qF -- "$part" <<< "$OUT" || fail "$words: the help does not name $part"
  done
done
run -d "$WORK/b" --help
grep -qxF "The book's directory: $WORK/b" <<< "$OUT" || fail "--help after -d: $OUT"
run --help
grep -qxF "The book's directory: $HOME/.local/share/telvora" <<< "$OUT" || fail "--help: $OUT"
# Without $HOME the program takes the home directory of the user's password entry: --help
# names the directory it would use.
PASSWD_HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
HOME_KEPT=$HOME
unset HOME
run --help
HOME=$HOME_KEPT
grep -qxF "The book's directory: $PASSWD_HOME/.local/share/telvora" <<< "$OUT" ||
  fail "--help without HOME: $OUT"

for words in "--version" "-V"; do
  run $words
  [ "$CODE" = 0 ] && [ "$OUT" = "telvora $VERSION" ] && [ -z "$ERR" ] ||
    fail "$words: exit code $CODE, output '$OUT', error '$ERR'"
done

# Output that cannot be written is no success.
CODE=0
"$BIN" --version > /dev/full 2> /dev/null || CODE=$?
[ "$CODE" = 1 ] || fail "--version to a full disk: exit code $CODE"

while IFS='|' read -r words message; do
  run $words
  [ "$CODE" = 2 ] || fail "$words: exit code $CODE"
  [ -z "$OUT" ] || fail "$words: standard output: $OUT"
  [ "$ERR" = "telvora: $message
$USAGE
Try 'telvora --help' for more." ] || fail "$words: standard error: $ERR"
done <<'CASES'
--bogus|unknown option --bogus
-x|unknown option -x
-d|option -d needs a directory
--book-dir|option --book-dir needs a directory
--help=1|option --help takes no value
frobnicate|unknown command 'frobnicate'
CASES

# In a terminal, too, --help only prints: the terminal keeps its modes, no alternate screen.
launch "$EMPTY" -- --help
[ "$(wait_exit)" = 0 ] || fail "--help in a terminal: exit code $(cat "$WORK/exit.code")"
expect_terminal_restored
screen | grep -qF "TERM              the terminal's type" || fail "--help in a terminal printed no help"
end_program
launch "$EMPTY" -- --bogus
[ "$(wait_exit)" = 2 ] || fail "--bogus in a terminal: exit code $(cat "$WORK/exit.code")"
expect_terminal_restored
end_program

made=$(find "$EMPTY" "$HOME" -mindepth 1)
[ -z "$made" ] || fail "files made: $made"
[ ! -e "$WORK/b" ] || fail "-d DIR with --help made $WORK/b"
echo "PASS"
