#!/usr/bin/env bash
# The terminal floor: builds an optimised Telvora and its screen-model tool, then runs the
# fixed key sequence through a real 80 x 25 pty for each TERM (default: xterm-256color
# tmux-256color screen linux vt100) and prints, per step, the bytes sent, the cells that
# changed, their floor and the ratio; any cell the terminal shows other than the program
# meant fails the run. A TERM with 256 colours runs in the PC's colours and in its own
# sixteen; --no-rep has the emulator ignore REP, as rxvt-unicode does.
# Usage: scripts/floor.sh [--show] [--no-rep] [TERM ...]   (TELVORA_BUILD: another build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVORA_BUILD:-$root/build/bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target telvora telvora_floor_model telvora_help >/dev/null
exec /usr/bin/python3 "$root/bench/terminal_floor.py" --binary "$build/bin/telvora" \
  --model "$build/bench/telvora_floor_model" --help-file "$build/share/telvora/phone.hlp" "$@"
