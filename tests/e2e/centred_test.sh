# A window larger than 80 x 25: the screen stands centred with the margin in the terminal's
# own colours, the mouse counts relative to it (a click in the margin does nothing), and a
# resize centres it again without losing what is on it or what has been typed.
source "$(dirname "$0")/lib.sh"

resize() { tmux -L "$SOCKET" resize-window -x "$1" -y "$2"; }
# Sends bytes to the program as the terminal would, all in one write.
send_bytes() {
  local hex
  hex=$(printf '%b' "$1" | od -An -tx1)
  tmux -L "$SOCKET" send-keys -H $hex
}
# A move to column $1, row $2 (from 1) and a left click there, in the SGR form.
click_at() { send_bytes "\033[<35;$1;$2M\033[<0;$1;$2M\033[<0;$1;$2m"; }

# expect_centred PICTURE WIDTH HEIGHT: the pane of WIDTH x HEIGHT shows PICTURE (a capture
# at 80 x 25) at the centre, and nothing in the margin.
expect_centred() {
  local top=$((($3 - 25) / 2)) left=$((($2 - 80) / 2)) want
  want=$(
    for _ in $(seq 1 "$top"); do echo; done
    sed "s/^/$(printf '%*s' "$left" '')/; s/ *$//" <<< "$1"
    for _ in $(seq 1 $(($3 - 25 - top))); do echo; done
  )
  for _ in $(seq 1 100); do
    [ "$(screen | sed 's/ *$//')" = "$want" ] && return 0
    sleep 0.05
  done
  diff <(echo "$want") <(screen | sed 's/ *$//') | head -20 >&2
  fail "the screen does not stand centred in $2 x $3"
}

BOOK="$WORK/book"
start_at_menu "$BOOK"
MENU=$(screen)

# --- 100 x 30: the menu 2 rows down and 10 columns in, the margin without colours.
resize 100 30
expect_centred "$MENU" 100 30
line=$(screen_colours | grep -F "Enter number")
# The line may begin by naming the default colours; then ten blanks, then the screen's own.
margin=$'^(\e\\[(39|49|0)?m)* {10}(\e\\[[0-9;]*m)*\e\\[(4[0-7]|48;5;[0-9]+)m'
[[ "$line" =~ $margin ]] || fail "the margin is not ten plain blanks: $(cat -v <<< "$line")"
blue_key=$'\e\\[(44|48;5;4|48;5;19)m E '  # 19: the PC's blue by the 256 colours
[[ "$line" =~ $blue_key ]] || fail "the key letter E is not on blue: $(cat -v <<< "$line")"
[ -z "$(screen_colours | sed -n 1p)" ] || fail "the top margin has colours: $(screen_colours | sed -n 1p | cat -v)"

# --- The mouse: a click in the margin does nothing, one on the screen ends the field.
text "e"
wait_for "What is the Name ?"
text "Ann"
click_at 5 15      # the left margin
click_at 50 29     # the bottom margin
sleep 0.5
screen | grep -qF "What is the Name ?" || fail "a click in the margin ended the name field"
click_at 50 15     # on the screen
wait_for "What is the Address ?"

# --- Resizes: centred again each time, the typed text kept, typing goes on where it was.
text "12 Oak"
wait_for "12 Oak"
resize 80 25
until_true 100 eval 'screen | grep -qE "^ {19}What is the Address \? 12 Oak"' ||
  fail "the address prompt did not come back to its place at 80 x 25"
ENTERING=$(screen)
grep -qF "What is the Address ? 12 Oak" <<< "$ENTERING" || fail "the address field lost its text at 80 x 25"
resize 120 40
expect_centred "$ENTERING" 120 40
resize 100 30
expect_centred "$ENTERING" 100 30
resize 70 20
wait_for "Telvora needs 80 x 25."
resize 80 25
expect_centred "$ENTERING" 80 25
resize 100 30
expect_centred "$ENTERING" 100 30
text " Lane"
keys Enter
field "What is the City ?" "Tampa"
field "What is the State ?" "FL"
field "What is the Zip Code ?" "33601"
wait_for "What is the Phone # ?"
text "8135550100"
wait_for "Is there a Work Phone ?"
text "n"
field "What is the Note ?" "kept"
wait_for "Press Any Key to Continue"
text " "
exit_saving
grep -qF "12 Oak Lane" "$BOOK/phone.dat" || fail "the address typed around the resizes was not saved whole"
grep -qF "Ann" "$BOOK/phone.dat" || fail "the name was not saved"
end_program
echo "PASS"
