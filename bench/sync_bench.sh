#!/usr/bin/env bash
# telvora sync on a full book of 999 entries: the first sync (every card written), a sync
# with nothing to do, one after every entry changed in the book (every card merged) and
# one after every card changed in the folder. With --carddav, also the whole chain once:
# the 999 cards up to a private Radicale through vdirsyncer and down into a second folder.
# Run by hand, not by ctest: bash bench/sync_bench.sh BUILD/bin/telvora [--carddav]
set -euo pipefail
HERE=$(dirname "$(readlink -f "$0")")
bin=$(readlink -f "$1")
carddav=${2:-}
if [ "$carddav" = --carddav ]; then
  # The CardDAV helpers need the end-to-end test's setting ($WORK, fail, cleanup).
  set +eu
  source "$HERE/../tests/e2e/lib.sh" "$bin" /dev/null "$(dirname "$bin")/.."
  source "$HERE/../tests/sync/carddav_lib.sh"
  work=$WORK
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/telvora-sync-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  VDIR="$work/vdir"
fi
book="$work/book"
mkdir -p "$book"

# Milliseconds taken by a command (it must succeed); its last line of standard error (the
# sync's counts) goes to $work/last.
ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/err" || { echo "failed: $* $(cat "$work/err")" >&2; exit 1; }
  end=$(date +%s%N)
  tail -n 1 "$work/err" > "$work/last"
  echo $(((end - start) / 1000000))
}
# The counts of the last sync, for a line of the report.
counts() { echo "    ($(cat "$work/last"))"; }
tsync() { "$bin" -d "$book" sync "$VDIR"; }

# 999 entries with every field filled (the notes ending in $1), as CSV for the import.
write_book_csv() {
  python3 - "$work/book.csv" "$1" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("name,street,city,state,zip,home_phone,work_phone,notes\n")
    for i in range(999):
        out.write(f"Person {i:03d} Surname,{i} Elm Street,Orlando,FL,32801,"
                  f"(407) 555-{i:04d},(321) 555-{i:04d},note {i}{sys.argv[2]}\n")
PY
}
write_book_csv ""
"$bin" -d "$book" import "$work/book.csv" 2>/dev/null
[ "$("$bin" -d "$book" find Person | wc -l)" = 999 ] || { echo "the book is not full" >&2; exit 1; }

echo "telvora sync, a book of 999 entries:"
echo "  first sync (999 cards written):        $(ms tsync) ms"
counts
best=""
for _ in 1 2 3 4 5; do
  t=$(ms tsync)
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
echo "  nothing to do (best of 5):             $best ms"
counts
write_book_csv " changed"
"$bin" -d "$book" import --replace "$work/book.csv" 2>/dev/null
echo "  every entry changed in the book:       $(ms tsync) ms"
counts
for file in "$VDIR"/*.vcf; do sed -i 's/^NOTE:note \([0-9]*\) changed/NOTE:note \1 edited/' "$file"; done
echo "  every card changed in the folder:      $(ms tsync) ms"
counts

if [ "$carddav" = --carddav ]; then
  # A fresh folder for the chain, filled by one more sync.
  VDIR="$work/vdir-chain"
  start_carddav
  setup_pairs "$VDIR" "$work/server-view"
  echo "the chain, 999 cards:"
  echo "  telvora sync into an empty folder:     $(ms tsync) ms"
  # Not the tests' vdirsyncer_run: 999 uploads take longer than its 30 s.
  echo "  vdirsyncer sync up to Radicale:        $(ms vdirsyncer -c "$VDIRSYNCER_CONFIG" sync book) ms"
  echo "  vdirsyncer sync down to a 2nd folder:  $(ms vdirsyncer -c "$VDIRSYNCER_CONFIG" sync view) ms"
  [ "$(ls "$work/server-view" | wc -l)" = 999 ] || { echo "not 999 cards came down" >&2; exit 1; }
  echo "  telvora sync, nothing to do:           $(ms tsync) ms"
fi
