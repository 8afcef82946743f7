#!/usr/bin/env bash
# Builds Telvora and starts it on your book. Arguments go to the program (-d DIR, --help).
#
# The book is kept in ~/.local/share/telvora ($XDG_DATA_HOME/telvora, or $TELVORA_BOOK_DIR
# where set): outside the build tree, so a clean build never touches it. The build is
# build/release (scripts/package.sh packages it); TELVORA_JOBS limits its parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh" run

build="$root/build/release"
echo "building telvora …"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"${TELVORA_JOBS:-$(nproc)}" --target telvora >/dev/null
exec "$build/bin/telvora" "$@"
