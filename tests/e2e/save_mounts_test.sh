# A save where a rename cannot take the book's place: phone.dat a mount point (a bind mount
# of a file: rename gives EBUSY), and a small file system with room for one copy of the book
# only (the new file runs out of room). phone.dat itself is then written: the same inode,
# byte for byte the new book, nothing left beside it. Runs in a private mount namespace.
if [ -z "${TELVORA_MOUNT_NAMESPACE-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "skipped: needs root and unshare -m"
    exit 0
  fi
  TELVORA_MOUNT_NAMESPACE=1 exec unshare -m bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

write_book "$WORK/old.dat" Smith
printf 'tail beyond the book' >> "$WORK/old.dat"

save_in() {
  start_at_menu "$1"
  enter_entry "Zed New" "1 Main St" "Orlando" "FL" "32801" "4075550000" "" "new"
  exit_saving
  end_program
}

# The new book, as a plain save writes it.
mkdir -p "$WORK/plain"
cp "$WORK/old.dat" "$WORK/plain/phone.dat"
save_in "$WORK/plain"
NEW="$WORK/plain/phone.dat"

# phone.dat a mount point: the file mounted there takes the book.
MOUNTED="$WORK/mounted"
mkdir -p "$MOUNTED"
cp "$WORK/old.dat" "$WORK/source.dat"
: > "$MOUNTED/phone.dat"
mount --bind "$WORK/source.dat" "$MOUNTED/phone.dat" || fail "bind mount failed"
before=$(stat -c %i "$MOUNTED/phone.dat")
save_in "$MOUNTED"
[ "$(stat -c %i "$MOUNTED/phone.dat")" = "$before" ] || fail "the mount point's file changed"
umount "$MOUNTED/phone.dat"
cmp -s "$WORK/source.dat" "$NEW" || fail "the mounted file is not the new book"
[ "$(ls -A "$MOUNTED" | tr '\n' ' ')" = "phone.dat phone.dat.lock " ] || fail "files: $(ls -A "$MOUNTED")"

# Room for one copy: 45 pages hold the old book (38) and the lock file, not a second book.
SMALL="$WORK/small"
mkdir -p "$SMALL"
mount -t tmpfs -o size=180k tmpfs "$SMALL" || fail "tmpfs mount failed"
cp "$WORK/old.dat" "$SMALL/phone.dat"
before=$(stat -c %i "$SMALL/phone.dat")
save_in "$SMALL"
[ "$(stat -c %i "$SMALL/phone.dat")" = "$before" ] || fail "the book on the small file system is a new file"
cmp -s "$SMALL/phone.dat" "$NEW" || fail "the book on the small file system is not the new book"
[ "$(ls -A "$SMALL" | tr '\n' ' ')" = "phone.dat phone.dat.lock " ] || fail "files: $(ls -A "$SMALL")"
umount "$SMALL"
echo "PASS"
