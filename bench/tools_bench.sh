#!/usr/bin/env bash
# telvora's command-line tools beside abook's and khard's, on the same 999 contacts
# (bench/tools_bench_data.py): each operation run RUNS times per program, the programs
# taking turns in an order that rotates each round, every run's output checked; printed
# as a Markdown table of the median and the range in milliseconds (docs/tool-benchmarks.md
# says what each cell measures). abook and khard run with a private HOME and configuration.
# Run by hand, not by ctest: bash bench/tools_bench.sh BUILD/bin/telvora [RUNS]
set -euo pipefail
HERE=$(dirname "$(readlink -f "$0")")
bin=$(readlink -f "${1:?usage: tools_bench.sh BUILD/bin/telvora [RUNS]}")
runs=${2:-10}
for tool in abook khard python3; do
  command -v "$tool" >/dev/null || { echo "tools_bench: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/telvora-tools-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
data="$work/data"
python3 "$HERE/tools_bench_data.py" "$data"
# Neither the user's configuration nor their books are read or written.
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME TELVORA_BOOK_DIR
mkdir -p "$HOME" "$work/times"
abookrc="$work/abookrc"
: >"$abookrc"
khardrc="$work/khard.conf"
printf '[addressbooks]\n[[bench]]\npath = %s\n' "$data/vdir" >"$khardrc"

# The books the reading operations use, made once: telvora's, abook's data file.
book="$work/book"
"$bin" -d "$book" import "$data/contacts.vcf" 2>/dev/null
abook_file="$work/addressbook"
abook -C "$abookrc" --convert --informat vcard --infile "$data/contacts.vcf" \
  --outformat abook --outfile "$abook_file"

# Runs a command once, standard input empty, output to $work/out and $work/err, and adds
# its wall-clock time in microseconds to the times of $case.
measure() {
  local start end
  start=$EPOCHREALTIME
  "$@" </dev/null >"$work/out" 2>"$work/err" || {
    echo "tools_bench: failed: $* $(head -c 2000 "$work/err")" >&2
    exit 1
  }
  end=$EPOCHREALTIME
  echo $((${end//[!0-9]/} - ${start//[!0-9]/})) >>"$work/times/$case"
}
# Fails unless FILE has COUNT lines that match PATTERN: each run did the whole work.
holds() {
  local count pattern=$2 file=$3
  count=$(grep -c -- "$pattern" "$file" || true)
  [ "$count" = "$1" ] || {
    echo "tools_bench: $case: $count lines of $file match '$pattern', not $1" >&2
    exit 1
  }
}
abook_convert() { abook -C "$abookrc" --convert "$@"; }
abook_query() { abook -C "$abookrc" -f "$abook_file" --mutt-query "$1" --outformat vcard; }

# One function per operation and program, named OPERATION.PROGRAM; each makes what it
# starts from (not timed), measures the one command and checks what it gave.
# The start and exit alone, no book read: what every other row holds at least.
start.telvora() {
  measure "$bin" --version
  holds 1 '^telvora ' "$work/out"
}
start.abook() {
  measure abook -h
  holds 1 '^abook v' "$work/out"
}
start.khard() {
  measure khard --version
  holds 1 '^Khard version' "$work/out"
}
import_vcard.telvora() {
  rm -rf "$work/t-book"
  measure "$bin" -d "$work/t-book" import "$data/contacts.vcf"
  holds 1 '^imported 999, skipped 0, not imported 0$' "$work/err"
}
import_vcard.abook() {
  rm -f "$work/a-book"
  measure abook_convert --informat vcard --infile "$data/contacts.vcf" --outformat abook \
    --outfile "$work/a-book"
  holds 999 '^\[[0-9]*\]$' "$work/a-book"
}
import_csv.telvora() {
  rm -rf "$work/t-book"
  measure "$bin" -d "$work/t-book" import "$data/contacts.csv"
  holds 1 '^imported 999, skipped 0, not imported 0$' "$work/err"
}
import_csv.abook() {
  rm -f "$work/a-book"
  measure abook_convert --informat allcsv --infile "$data/contacts-abook.csv" \
    --outformat abook --outfile "$work/a-book"
  holds 999 '^\[[0-9]*\]$' "$work/a-book"
}
export_vcard.telvora() {
  measure "$bin" -d "$book" export --format vcard
  holds 999 '^BEGIN:VCARD' "$work/out"
}
export_vcard.abook() {
  measure abook_convert --informat abook --infile "$abook_file" --outformat vcard
  holds 999 '^BEGIN:VCARD' "$work/out"
}
export_csv.telvora() {
  measure "$bin" -d "$book" export --format csv
  holds 999 '^[A-Z][a-z]* [A-Z][a-z]*,' "$work/out"
}
# palmcsv is the CSV output that holds every field (allcsv aborts in abook 0.6.1).
export_csv.abook() {
  measure abook_convert --informat abook --infile "$abook_file" --outformat palmcsv
  holds 999 '(407) 555-' "$work/out"
}
list_all.telvora() {
  measure "$bin" -d "$book" find ""
  holds 999 '(407) 555-' "$work/out"
}
list_all.abook() {
  measure abook_query ""
  holds 999 '^BEGIN:VCARD' "$work/out"
}
list_all.khard() {
  measure khard -c "$khardrc" list
  holds 999 'tools-bench-' "$work/out"
}
find.telvora() {
  measure "$bin" -d "$book" find "Ada Ho"
  holds 3 '^Ada Ho' "$work/out"
}
find.abook() {
  measure abook_query "Ada Ho"
  holds 3 '^FN:Ada Ho' "$work/out"
}
find.khard() {
  measure khard -c "$khardrc" list "Ada Ho"
  holds 3 'Ada Ho' "$work/out"
}
show_one.telvora() {
  measure "$bin" -d "$book" find "Ada Holm" --format vcard
  holds 1 '^FN:Ada Holm' "$work/out"
}
show_one.abook() {
  measure abook_query "Ada Holm"
  holds 1 '^FN:Ada Holm' "$work/out"
}
show_one.khard() {
  measure khard -c "$khardrc" show --format vcard "Ada Holm"
  holds 1 '^FN:Ada Holm' "$work/out"
}
sync_first.telvora() {
  rm -rf "$work/t-vdir"
  measure "$bin" -d "$book" sync "$work/t-vdir"
  holds 1 'folder: added 999, changed 0, removed 0' "$work/err"
}
# Runs after sync_first in the same round, on the folder it wrote.
sync_again.telvora() {
  measure "$bin" -d "$book" sync "$work/t-vdir"
  holds 1 'folder: added 0, changed 0, removed 0; conflicts 0' "$work/err"
}

load=$(cut -d ' ' -f 1 /proc/loadavg)
operations=(start import_vcard import_csv export_vcard export_csv list_all find show_one
  sync_first sync_again)
programs=(telvora abook khard)
for ((round = 0; round < runs; round++)); do
  for operation in "${operations[@]}"; do
    for ((turn = 0; turn < 3; turn++)); do
      program=${programs[(round + turn) % 3]}
      case=$operation.$program
      if declare -F "$case" >/dev/null; then "$case"; fi
    done
  done
done

# "median (min–max)" in milliseconds of the times of one case, or "—" for none.
cell() {
  local file="$work/times/$1"
  [ -f "$file" ] || { echo "—"; return; }
  sort -n "$file" | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.1f (%.1f–%.1f)", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}
declare -A label=(
  [start]="start and exit (--version, -h)"
  [import_vcard]="import 999 vCards into an empty book"
  [import_csv]="import 999 CSV rows into an empty book"
  [export_vcard]="export the book as vCard"
  [export_csv]="export the book as CSV"
  [list_all]="list every contact"
  [find]="find \"Ada Ho\" (3 match)"
  [show_one]="one contact as vCard"
  [sync_first]="sync into an empty folder"
  [sync_again]="sync with nothing to do"
)
echo "999 contacts, $runs runs each; median (min–max) in ms"
echo "$("$bin" --version), abook $(abook -h | sed -n 's/^abook v//p'), khard $(khard --version | sed 's/.* //');" \
  "$(nproc) CPUs: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1); $(uname -sr);" \
  "files on $(stat -f -c %T "$work"); load average at the start $load"
echo
echo "| operation | telvora | abook | khard |"
echo "| --- | --- | --- | --- |"
for operation in "${operations[@]}"; do
  echo "| ${label[$operation]} | $(cell "$operation.telvora") | $(cell "$operation.abook") |" \
    "$(cell "$operation.khard") |"
done
