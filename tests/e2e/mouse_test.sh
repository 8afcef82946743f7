# Clicks in the terminal end the Enter command's fields: a double click ends one field, while
# a click, a key and a click sent together end two, the key going into the second.
source "$(dirname "$0")/lib.sh"

# Sends bytes to the program as the terminal would, all in one write.
send_bytes() {
  local hex
  hex=$(printf '%b' "$1" | od -An -tx1)
  tmux -L "$SOCKET" send-keys -H $hex
}
CLICK='\033[<0;40;13M\033[<0;40;13m'  # a left press and its release, SGR form

BOOK="$WORK/book"
start_at_menu "$BOOK"
text "e"
wait_for "What is the Name ?"
text "Ann"
send_bytes "${CLICK}B${CLICK}"
wait_for "What is the City ?"
screen | grep -q "Address *B *$" || fail "the key between the clicks did not reach the address"

text "Tampa"
send_bytes "${CLICK}${CLICK}"
wait_for "What is the State ?"
sleep 0.5
screen | grep -qF "What is the State ?" || fail "a double click ended more than one field"
echo "PASS"
