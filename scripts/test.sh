#!/usr/bin/env bash
# Builds Telvora and runs every test: the unit tests, the end-to-end tests in tmux and the
# printing test against a private print scheduler. With CI=true it also runs the unit tests
# and the end-to-end tests again with everything built under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
jobs=$(nproc)

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${CI:-}" = true ] || [ "${TELVORA_SANITIZE:-0}" = 1 ]; then
  asan="$root/build/sanitize"
  cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DTELVORA_SANITIZE=ON >/dev/null
  cmake --build "$asan" -j"$jobs"
  (cd "$asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs" --timeout 300)
fi

if [ "${CI:-}" = true ] || [ "${TELVORA_FUZZ:-0}" = 1 ]; then
  # The runner prints the count of passed and failed targets and fails if any target did.
  FUZZ_BUILD_DIR="$root/build/fuzz" bash "$root/fuzz/run.sh" "${TELVORA_FUZZ_SECONDS:-60}"
fi
