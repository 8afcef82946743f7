# The help file tool: six pages of 1540 bytes, and clear refusals of pages that do not fit.
source "$(dirname "$0")/../e2e/lib.sh"
TOOL="$BUILD/telvora_make_help"

[ "$(stat -c %s "$HELP")" -eq $((6 * 1540)) ] || fail "phone.hlp is not 6 pages"

pages() {  # pages N LINES WIDTH: N pages of LINES lines of WIDTH characters
  for p in $(seq 0 $(($1 - 1))); do
    echo "@page $p"
    for _ in $(seq 1 "$2"); do printf '%*s\n' "$3" "" | tr ' ' x; done
  done
}

pages 6 20 76 > "$WORK/ok.txt"
"$TOOL" "$WORK/ok.txt" "$WORK/ok.hlp" || fail "a page of 20 lines of 76 characters was refused"
[ "$(stat -c %s "$WORK/ok.hlp")" -eq $((6 * 1540)) ] || fail "wrong size"

{ pages 3 20 10; echo "@page 3"; for i in $(seq 1 21); do echo "line $i"; done; pages 2 1 1 | sed 's/@page 0/@page 4/;s/@page 1/@page 5/'; } > "$WORK/long.txt"
message=$("$TOOL" "$WORK/long.txt" "$WORK/long.hlp" 2>&1) && fail "21 lines were accepted"
echo "$message" | grep -q "page 3 has 21 lines" || fail "unclear message: $message"

{ pages 1 1 1; echo "@page 1"; echo "short"; printf '%77s\n' "" | tr ' ' y; pages 4 1 1 | sed 's/@page \([0-3]\)/@page 9\1/' | sed 's/@page 90/@page 2/;s/@page 91/@page 3/;s/@page 92/@page 4/;s/@page 93/@page 5/'; } > "$WORK/wide.txt"
message=$("$TOOL" "$WORK/wide.txt" "$WORK/wide.hlp" 2>&1) && fail "a line of 77 characters was accepted"
echo "$message" | grep -q "page 1, line 2 has 77 characters" || fail "unclear message: $message"

# A page line without a number names the file and the line, and the tool ends with 1.
for bad in "@page x" "@page 1x" "@page -1" "@page " "@page 99999999999"; do
  { pages 1 1 1; echo "$bad"; pages 5 1 1; } > "$WORK/number.txt"
  message=$("$TOOL" "$WORK/number.txt" "$WORK/number.hlp" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "\"$bad\" ended with $status: $message"
  echo "$message" | grep -qF "$WORK/number.txt:3: \"$bad\" does not give a page number" ||
    fail "unclear message for \"$bad\": $message"
done

# Text that is not UTF-8 (an overlong "A", a surrogate) is refused with its place.
for bad in $'\xe0\x81\x81' $'\xed\xa0\x80' $'\xc3'; do
  { pages 1 2 1; printf 'x%s\n' "$bad"; } > "$WORK/utf8.txt"  # refused before the pages count
  message=$("$TOOL" "$WORK/utf8.txt" "$WORK/utf8.hlp" 2>&1) &&
    fail "bytes$(printf '%s' "$bad" | od -An -tx1) were accepted"
  echo "$message" | grep -qF "$WORK/utf8.txt:4: page 0, line 3: the text is not valid UTF-8" ||
    fail "unclear message: $message"
done
echo "make_help: ok"
