# The README's package command on a copy of the source tree, after its start command: the
# release build that start.sh makes (here `start.sh --version`, which builds, runs the
# program and ends) is the one packaged, and the package holds the version the program
# prints. The package command does not depend on any other build (test.sh's build/test).
#
# Called as: bash package_command_test.sh PATH/TO/telvora PATH/TO/phone.hlp BUILD_DIR
source "$(dirname "$0")/../e2e/lib.sh" || exit 1
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

COMMAND=$(grep -m1 -E '^(    )?\./scripts/package\.sh' "$SOURCE/README.md" | awk '{ print $1 }')
[ "$COMMAND" = ./scripts/package.sh ] || fail "the README names no ./scripts/package.sh"

# The tracked files as they are now (outside a repository: all but the build trees).
TREE="$WORK/telvora"
mkdir -p "$TREE"
if git -C "$SOURCE" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$SOURCE" && git ls-files -z | xargs -0 tar -cf -) | tar -xf - -C "$TREE"
else
  (cd "$SOURCE" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$TREE"
fi || fail "the source tree could not be copied"
[ -d "$TREE/build" ] && fail "the copy holds a build tree"

# Four jobs: the suite runs beside it.
export TELVORA_JOBS=4
(cd "$TREE" && ./scripts/start.sh --version > "$WORK/start.out" 2> "$WORK/start.log") ||
  fail "start.sh failed: $(cat "$WORK/start.log")"
VERSION_LINE=$(tail -n 1 "$WORK/start.out")  # after "building telvora …"
[ -x "$TREE/build/release/bin/telvora" ] || fail "start.sh built no build/release/bin/telvora"
(cd "$TREE" && "$COMMAND" > "$WORK/package.log" 2>&1) ||
  fail "$COMMAND after start.sh failed: $(tail -20 "$WORK/package.log")"
debs=("$TREE"/build/release/telvora_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single package in build/release: ${debs[*]}"
VERSION=$(dpkg-deb -f "${debs[0]}" Version)
[ "$VERSION_LINE" = "telvora $VERSION" ] ||
  fail "start.sh's program says '$VERSION_LINE', the package is version $VERSION"
grep -q "package: ${debs[0]} generated" "$WORK/package.log" ||
  fail "the package command did not name the package: $(tail -5 "$WORK/package.log")"
echo "packaged $(basename "${debs[0]}") after start.sh"
echo "PASS"
