#!/usr/bin/env bash
# Makes the Debian package of Telvora, build/release/telvora_VERSION_ARCH.deb, whatever was
# built before: the release build of scripts/start.sh (configured the same way here, so
# after start.sh only what the program did not need is built) or none (after test.sh,
# which builds in build/test). TELVORA_JOBS limits the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh" package

build="$root/build/release"
echo "building telvora and its package …"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVORA_TESTS=OFF >/dev/null
cmake --build "$build" -j"${TELVORA_JOBS:-$(nproc)}" >/dev/null
cd "$build"
cpack -G DEB
