# kill -9 at random moments of saves of a full book: the book is always whole (the old one or
# the new one, byte for byte), and whatever a kill left beside it is gone once the book's lock
# is taken again, as at the next start. Prints the figures.
#   bash kill_save_test.sh PATH/TO/kill_save_driver [KILLS]
set -u
DRIVER=$(readlink -f "$1")
KILLS=${2:-200}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/telvora-kill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
BOOK="$WORK/book"
"$DRIVER" init "$BOOK" || { echo "FAIL: init"; exit 1; }

damaged=0 strays=0 left=0 books_a=0 books_b=0
for _ in $(seq 1 "$KILLS"); do
  "$DRIVER" save "$BOOK" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 40)))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  result=$("$DRIVER" check "$BOOK") || { echo "FAIL: check: $result"; exit 1; }
  case $result in
    *book=A*) books_a=$((books_a + 1)) ;;
    *book=B*) books_b=$((books_b + 1)) ;;
    *) damaged=$((damaged + 1)) ;;
  esac
  n=${result#*strays=}; strays=$((strays + ${n%% *}))
  n=${result#*left=}; left=$((left + n))
done
echo "kills=$KILLS damaged=$damaged book_a=$books_a book_b=$books_b stray_files_after_kills=$strays stray_files_after_restart=$left"
[ "$damaged" = 0 ] || { echo "FAIL: $damaged damaged books"; exit 1; }
[ "$left" = 0 ] || { echo "FAIL: $left stray files after the lock was taken again"; exit 1; }
# Both books seen: the kills came between and during saves, not all before the first.
[ "$books_a" -gt 0 ] && [ "$books_b" -gt 0 ] || { echo "FAIL: the saves did not run"; exit 1; }
echo "PASS"
