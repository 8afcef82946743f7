# Unsaved work survives SIGTERM: an entry typed, then the program terminated from outside.
# It ends with 255 and the terminal restored, says under the screen that the changes were
# kept in phone.sav, and leaves phone.dat as it was. The next start asks whether to restore
# them; Y makes them the book, which holds the entry and which X and Y then save.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
start_at_menu "$DIR"
cp "$DIR/phone.dat" "$WORK/book.before"

enter_entry "Ada Lovelace" "12 Oak Lane" "London" "UK" "32801" "3215551234" "" "first program"
wait_for "Enter number"
sleep 0.2
kill -TERM "$(program_pid)"
code=$(wait_exit)
[ "$code" = 255 ] || fail "exit code $code after SIGTERM"
expect_terminal_restored
wait_for "Unsaved changes were kept in phone.sav."
cmp -s "$DIR/phone.dat" "$WORK/book.before" || fail "phone.dat changed without a save"
[ -f "$DIR/phone.sav" ] || fail "no phone.sav"
size=$(stat -c %s "$DIR/phone.sav")
[ "$size" = $((999 * 152)) ] || fail "phone.sav is $size bytes"
grep -qF "Ada Lovelace" "$DIR/phone.sav" || fail "phone.sav does not hold the entry"
cp "$DIR/phone.sav" "$WORK/kept"
end_program

# The next start: the question over the title screen; other keys wait for Y or N.
start_program "$DIR"
wait_for "Restore the changes that were not saved ?"
screen | grep -qF "Telvora" || fail "the question does not stand over the title screen"
text "q"
keys Enter
sleep 0.3
screen | grep -qF "Restore the changes that were not saved ?" || fail "another key answered"
text "y"
wait_for "Telvora"
text " "  # ends the title pause
wait_for "Enter number"

# The entry is in the book: L finds it by part of its name.
text "L"
wait_for "What is the Name ?"
text "lovelace"
keys Enter
wait_for "Which one ?"
text "1"
keys Enter
wait_for "Name           Ada Lovelace"
text "x"
wait_for "What is the Name ?"
keys Enter

# A save puts the restored book into phone.dat and removes phone.sav.
exit_saving
cmp -s "$DIR/phone.dat" "$WORK/kept" || fail "phone.dat is not the restored book"
[ -e "$DIR/phone.sav" ] && fail "phone.sav is still there after the save"
echo "PASS"
