# The mouse and Alt-1 in a real terminal: Alt-1 (Esc 1 in one write) opens the help where
# F1 would, Esc then 1 typed apart do not; clicks on a main-menu line and on a match of the
# list do what their keys do; Delete's questions show no letters and are answered by key.
source "$(dirname "$0")/lib.sh"

# Sends bytes to the program as the terminal would, all in one write.
send_bytes() {
  local hex
  hex=$(printf '%b' "$1" | od -An -tx1)
  tmux -L "$SOCKET" send-keys -H $hex
}
# click COLUMN ROW: a left press and its release, SGR form.
click() { send_bytes "\\033[<0;$1;$2M\\033[<0;$1;$2m"; }

BOOK="$WORK/book"
start_at_menu "$BOOK"
enter_entry "Ann Lee" "" "" "" "" "+5550100" "" ""
enter_entry "Bob Ray" "" "" "" "" "+5550199" "" ""

wait_for "Enter number"
send_bytes '\033\061'
wait_for "THE MAIN MENU"
text " "
wait_for "Enter number"
send_bytes '\033'
sleep 0.3
send_bytes '1'
sleep 0.3
screen | grep -qF "THE MAIN MENU" && fail "Esc then 1 typed apart opened the help"

click 40 11  # "L  Look up number"
wait_for "What is the Name ?"
text "a"
keys Enter
wait_for "Which one ?"
click 12 3  # the second match: Bob Ray, slot 2
wait_for "Press  P  to Print"
screen | grep -q "Name *Bob Ray" || fail "the clicked match was not the card shown"
text " "
wait_for "What is the Name ?"
keys Enter

wait_for "Enter number"
click 45 15  # "D  Delete number"
wait_for "What is the Name ?"
text "ann"
keys Enter
wait_for "Which one ?"
click 20 2
wait_for "Delete this number ?"
screen | grep -q "Delete this number ? *$" || fail "something stands after the question"
click 52 12  # just after it: no answer
sleep 0.3
screen | grep -qF "Are you SURE ?" && fail "a click answered the question"
text "y"
wait_for "Are you SURE ?"
text "y"
wait_for "What is the Name ?"
keys Enter
exit_saving

[ "$(head -c 8 "$BOOK/phone.dat")" = $'\x07Bob Ray' ] || fail "Ann Lee was not deleted"
[ "$(head -c 160 "$BOOK/phone.dat" | tail -c 8 | tr -d '\0')" = "" ] || fail "a second entry is left"
echo "PASS"
