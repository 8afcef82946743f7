#!/usr/bin/env bash
# Redraws the README's pictures (docs/*.svg) from the golden screens the tests use, and the
# forms the screen takes on other terminals (docs/forms_*.svg) from their golden pictures.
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
# The terminal forms (tests/e2e/renditions_test.py): title, menu, match page and card of each.
for form in sixteen eight mono line ascii; do
  picture="$root/docs/forms_$form.svg"
  goldens=()
  for screen in title menu matches card; do goldens+=("$root/tests/golden/forms_${form}_$screen.txt"); done
  if [ $check = 1 ]; then
    /usr/bin/python3 "$root/tools/forms_svg.py" "${TMPDIR:-/tmp}/telvora-forms-$form.svg" "${goldens[@]}"
    cmp -s "${TMPDIR:-/tmp}/telvora-forms-$form.svg" "$picture" || { echo "docs/forms_$form.svg is out of date" >&2; status=1; }
    rm -f "${TMPDIR:-/tmp}/telvora-forms-$form.svg"
  else
    /usr/bin/python3 "$root/tools/forms_svg.py" "$picture" "${goldens[@]}"
  fi
done
exit $status
