# One session under the terminal types whose strings the screen writer uses differently,
# in tmux, a real terminal: every screen must show the same letters, where they stand and
# in their colours. xterm-256color (erasing in colour, ech, rep) against tmux-256color
# (none of them); of the eight-colour ones (bright through bold), xterm (all three) and
# linux (erasing, ech) against screen (none).
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
cat > "$WORK/book.csv" <<'CSV'
name,street,city,state,zip,home_phone,work_phone,notes
Ann Smith,12 Elm St,Winter Park,FL,32789,4075550100,4075550199,═ café ═
José García,9 Lake View Dr,Tampa,FL,33601,8135550123,,señor
Smithers,1 Oak Rd,Orlando,FL,32801,4075550142,,
CSV
"$BIN" -d "$DIR" import "$WORK/book.csv" 2>/dev/null || fail "the book could not be imported"

# session TERM: the letters of each screen of a session, one screen after another.
session() {
  start_at_menu "$DIR" "TERM=$1"
  snap() { sleep 0.3; screen_colours | /usr/bin/python3 "$(dirname "$0")/shown_screen.py" --letters; }
  snap
  text "L"; wait_for "What is the Name ?"; snap
  text "Smi"; keys Enter; wait_for "Which one ?"; snap
  text "1"; keys Enter; wait_for "to Print"; snap
  text " "; wait_for "What is the Name ?"; keys Enter; wait_for "F1 for Help"; snap
  keys F1; wait_for "Help Screen"; snap
  text " "; wait_for "F1 for Help"; snap
  text "E"; wait_for "What is the Name ?"; text "Zoë"; snap
  keys Escape; wait_for "F1 for Help"
  text "X"; wait_for "Do you want to save the file ?"; snap
  text "n"
  [ "$(wait_exit)" = 0 ] || fail "exit code not 0 under $1"
  end_program
}

same() {
  [ "$1" = "$3" ] && return 0
  diff <(echo "$1") <(echo "$3") | head -20 >&2
  fail "the screens under $4 differ from those under $2"
}

reference=$(session tmux-256color)
same "$reference" tmux-256color "$(session xterm-256color)" xterm-256color
eight=$(session screen)
same "$eight" screen "$(session xterm)" xterm
same "$eight" screen "$(session linux)" linux
echo "PASS"
