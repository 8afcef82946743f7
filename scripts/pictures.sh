#!/usr/bin/env bash
# Redraws the README's pictures (docs/*.svg) from the golden screens the tests use.
# Usage: scripts/pictures.sh [BUILD_DIR]   (--check: only compare, for the tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
build=${1:-$root/build/test}
tool="$build/telvora_screen_svg"
[ -x "$tool" ] || cmake --build "$build" --target telvora_screen_svg >/dev/null
status=0
for name in title_screen main_menu card_full match_page_smi; do
  picture="$root/docs/$name.svg"
  if [ $check = 1 ]; then
    "$tool" "$root/tests/golden/$name.txt" "${TMPDIR:-/tmp}/telvora-$name.svg"
    cmp -s "${TMPDIR:-/tmp}/telvora-$name.svg" "$picture" || { echo "docs/$name.svg is out of date" >&2; status=1; }
    rm -f "${TMPDIR:-/tmp}/telvora-$name.svg"
  else
    "$tool" "$root/tests/golden/$name.txt" "$picture"
  fi
done
exit $status
