#!/usr/bin/env bash
# Builds Telvora and starts it in the directory that holds your book.
#
# The book (phone.dat) and the help file (phone.hlp) live in $TELVORA_BOOK_DIR, by default
# ~/.local/share/telvora: outside the build tree, so a clean build never touches a book.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvora telvora_help >/dev/null

book_dir=${TELVORA_BOOK_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/telvora}
mkdir -p "$book_dir"
install -m 0644 "$build/phone.hlp" "$book_dir/phone.hlp"
cd "$book_dir"
exec "$build/telvora"
