# A save keeps everything phone.dat had. Where a new file renamed over it loses nothing, its
# owner, group, mode, ACL and extended attributes are given to the new file; where the rename
# would lose something (a second name: a hard link) or cannot be made (a directory the user
# may not write, another user's file in a sticky directory), phone.dat itself is written: the
# same inode, links and owner. Either way phone.dat is byte for byte the new book, cut to its
# length, and no other file is left beside it.
source "$(dirname "$0")/lib.sh"

REAL_BIN=$BIN
chmod 0755 "$WORK"  # the second user reaches the books below
chmod 0777 "$SANITIZER_DIR"
cat > "$WORK/as_nobody.sh" <<SCRIPT
exec setpriv --reuid=65534 --regid=65534 --clear-groups $(printf '%q' "$REAL_BIN") "\$@"
SCRIPT
chmod 0755 "$WORK/as_nobody.sh"

# The old book: one entry, and bytes beyond the book's length that a save writes back.
write_book "$WORK/old.dat" Smith
printf 'tail beyond the book' >> "$WORK/old.dat"

# save_in DIR [as_nobody]: one session in DIR that types an entry and saves with X, Y.
save_in() {
  BIN=$REAL_BIN
  [ "${2-}" = as_nobody ] && BIN="$WORK/as_nobody.sh"
  start_at_menu "$1"
  enter_entry "Zed New" "1 Main St" "Orlando" "FL" "32801" "4075550000" "" "new"
  exit_saving
  end_program
  BIN=$REAL_BIN
}

# fresh_book DIR: DIR holding the old book.
fresh_book() {
  mkdir -p "$1"
  cp "$WORK/old.dat" "$1/phone.dat"
}

# expect_saved DIR NAMES: phone.dat is the new book and DIR holds exactly NAMES.
expect_saved() {
  cmp -s "$1/phone.dat" "$NEW" || fail "phone.dat in $1 is not the new book ($(stat -c %s "$1/phone.dat") bytes)"
  [ "$(ls -A "$1" | sort | tr '\n' ' ')" = "$2" ] || fail "files in $1: $(ls -A "$1" | tr '\n' ' ')"
}

identity() { stat -c '%i %h %u %g %a' "$1"; }
attributes() {
  python3 - "$1" <<'PY'
import os, sys
for name in sorted(os.listxattr(sys.argv[1])):
    print(name, os.getxattr(sys.argv[1], name).hex())
PY
}

# The new book, as a plain save writes it.
fresh_book "$WORK/plain"
save_in "$WORK/plain"
NEW="$WORK/new.dat"
cp "$WORK/plain/phone.dat" "$NEW"
[ "$(stat -c %s "$NEW")" = 151868 ] || fail "the new book is $(stat -c %s "$NEW") bytes"
[ "$(tail -c 20 "$NEW")" = "tail beyond the book" ] || fail "the bytes beyond the book were not kept"
cmp -s "$NEW" "$WORK/old.dat" && fail "the save changed nothing"

# A second name: both names see the new book in the same inode.
LINKS="$WORK/links"
fresh_book "$LINKS"
ln "$LINKS/phone.dat" "$LINKS/other.dat"
before=$(identity "$LINKS/phone.dat")
save_in "$LINKS"
expect_saved "$LINKS" "other.dat phone.dat phone.dat.lock "
[ "$(identity "$LINKS/phone.dat")" = "$before" ] || fail "hard link: $before -> $(identity "$LINKS/phone.dat")"
cmp -s "$LINKS/other.dat" "$NEW" || fail "the second name does not hold the new book"

[ "$(id -u)" = 0 ] || { echo "PASS (skipped: owners, ACLs and a second user need root)"; exit 0; }

# Owner, group, mode, an ACL and an extended attribute go to the new file.
KEPT="$WORK/kept"
fresh_book "$KEPT"
chown 1234:5678 "$KEPT/phone.dat"
chmod 0640 "$KEPT/phone.dat"
python3 - "$KEPT/phone.dat" <<'PY'
import os, struct, sys
os.setxattr(sys.argv[1], "user.note", b"kept with the book")
# user::rw- user:65534:rw- group::r-- mask::rw- other::---
entries = [(0x01, 6, 0xFFFFFFFF), (0x02, 6, 65534), (0x04, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF),
           (0x20, 0, 0xFFFFFFFF)]
acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *e) for e in entries)
os.setxattr(sys.argv[1], "system.posix_acl_access", acl)
PY
before=$(stat -c '%u %g %a' "$KEPT/phone.dat")
attributes_before=$(attributes "$KEPT/phone.dat")
save_in "$KEPT"
expect_saved "$KEPT" "phone.dat phone.dat.lock "
[ "$(stat -c '%u %g %a' "$KEPT/phone.dat")" = "$before" ] || fail "owner/group/mode: $before -> $(stat -c '%u %g %a' "$KEPT/phone.dat")"
[ "$(attributes "$KEPT/phone.dat")" = "$attributes_before" ] || fail "attributes: $(attributes "$KEPT/phone.dat")"

# A second user, whose directory it is: the new file is the user's, with the book's mode.
THEIRS="$WORK/theirs"
fresh_book "$THEIRS"
chmod 0604 "$THEIRS/phone.dat"
chown -R 65534:65534 "$THEIRS"
save_in "$THEIRS" as_nobody
expect_saved "$THEIRS" "phone.dat phone.dat.lock "
[ "$(stat -c '%U %a' "$THEIRS/phone.dat")" = "nobody 604" ] || fail "the second user's book: $(stat -c '%U %a' "$THEIRS/phone.dat")"

# The second user's writable book in a directory the user may not write: written in place
# (and locked on itself, for no lock file can be made there).
LOCKED="$WORK/locked"
fresh_book "$LOCKED"
chown 65534:65534 "$LOCKED/phone.dat"
before=$(identity "$LOCKED/phone.dat")
save_in "$LOCKED" as_nobody
expect_saved "$LOCKED" "phone.dat "
[ "$(identity "$LOCKED/phone.dat")" = "$before" ] || fail "read-only directory: $before -> $(identity "$LOCKED/phone.dat")"

# Root's book, writable by all, in a sticky directory: the second user cannot rename over it.
STICKY="$WORK/sticky"
fresh_book "$STICKY"
chmod 1777 "$STICKY"
chmod 0666 "$STICKY/phone.dat"
before=$(identity "$STICKY/phone.dat")
save_in "$STICKY" as_nobody
expect_saved "$STICKY" "phone.dat phone.dat.lock "
[ "$(identity "$STICKY/phone.dat")" = "$before" ] || fail "sticky directory: $before -> $(identity "$STICKY/phone.dat")"
echo "PASS"
