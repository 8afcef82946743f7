# A megabyte pasted into a field: the program holds only a bounded part of it, answers keys
# again once it has worked through that part, and its peak memory stays small.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"
# Letters only: nothing in the paste ends the field.
python3 -c 'import sys; sys.stdout.write("abcdefghij" * 104858)' > "$WORK/paste.txt"

peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }

start_at_menu "$DIR"
PID=$(program_pid)
text "E"
wait_for "What is the Name ?"
start_read=$(read_bytes "$PID")
tmux -L "$SOCKET" load-buffer "$WORK/paste.txt"
tmux -L "$SOCKET" paste-buffer -d
# The whole paste is read (and mostly dropped)...
for _ in $(seq 1 400); do
  [ $(($(read_bytes "$PID") - start_read)) -ge 1048580 ] && break
  sleep 0.05
done
[ $(($(read_bytes "$PID") - start_read)) -ge 1048580 ] || fail "the paste was not read"
# ...and once the program has caught up, Enter ends the field.
for _ in $(seq 1 100); do
  screen | grep -qF "What is the Name ?" || break
  keys Enter
  sleep 0.2
done
screen | grep -qF "What is the Name ?" && fail "the program does not answer Enter after the paste"
screen | grep -qE "Name +abcdefghijabcdefghij" || fail "the start of the paste is not the name"
peak=$(peak_kib "$PID")
echo "peak resident memory: $peak KiB"
# A sanitizer's shadow memory and quarantine make the figure meaningless.
if grep -qa -e __asan_init -e __tsan_init -e __msan_init "$BIN"; then
  echo "peak memory not checked: a sanitized build"
else
  [ "$peak" -lt 5120 ] || fail "peak resident memory $peak KiB"
fi
keys C-c
[ "$(wait_exit)" = 255 ] || fail "exit code after Ctrl-C"
expect_terminal_restored
echo "PASS"
