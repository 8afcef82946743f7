#!/usr/bin/env bash
# Builds an optimised Telvora and runs the benchmarks: bytes to the terminal, start-up time
# and peak memory through a real 80 x 25 pty, start-up side by side with abook on one pty,
# the output against the terminal floor for each terminal type (scripts/floor.sh), the sort
# and search of a full book, the export and import of one, and the command-line tools beside
# abook's and khard's (bench/tools_bench.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvora telvora_terminal_bytes telvora_startup_race telvora_floor_model telvora_book_bench telvora_interchange_bench >/dev/null
"$build/bench/telvora_terminal_bytes" "$build/bin/telvora"
"$build/bench/telvora_startup_race" "$build/bin/telvora" /usr/bin/abook
TELVORA_BUILD="$build" "$root/scripts/floor.sh"
"$build/bench/telvora_book_bench" --benchmark_min_time=0.2
"$build/bench/telvora_interchange_bench" --benchmark_min_time=0.2
"$root/bench/tools_bench.sh" "$build/bin/telvora"
