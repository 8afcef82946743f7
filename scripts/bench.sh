#!/usr/bin/env bash
# Builds an optimised Telvora and runs the benchmarks: bytes to the terminal, start-up time
# and peak memory through a real 80 x 25 pty, and the sort and search of a full book.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvora telvora_terminal_bytes telvora_book_bench >/dev/null
"$build/bench/telvora_terminal_bytes" "$build/bin/telvora"
"$build/bench/telvora_book_bench" --benchmark_min_time=0.2
