#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build directory and runs each for a bounded time. Fails on any crash, leak,
# sanitizer report or failed check.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]      default 60; FUZZ_BUILD_DIR, FUZZ_JOBS override
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DTELVORA_FUZZ=ON -DTELVORA_SANITIZE=ON \
  -DTELVORA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target program_fuzzer decoder_fuzzer interchange_fuzzer -j "$jobs" >/dev/null

passed=0
failed=0
for target in program decoder interchange; do
  # New inputs go to a scratch corpus so that the committed seeds stay as they are.
  work="$build/corpus-$target"
  artifacts="$build/artifacts-$target/"
  mkdir -p "$work" "$artifacts"
  echo "== ${target}_fuzzer for ${seconds} s"
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$here/corpus/$target" \
      2>"$build/$target.log"; then
    failed=$((failed + 1))
    echo "${target}_fuzzer FAILED; the input is in $artifacts" >&2
    grep -E "ERROR|_fuzzer:|SUMMARY" "$build/$target.log" | head -20 >&2 || true
  else
    passed=$((passed + 1))
  fi
  grep -E "^stat::number_of_executed_units|Done [0-9]+ runs" "$build/$target.log" || true
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
