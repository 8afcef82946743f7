# The Debian package, as a user gets it: made with cpack from this build tree, checked with
# lintian, unpacked with dpkg-deb -x into a temporary root and run from there, from a
# directory that has nothing to do with it: --version, then the full-screen program, whose
# F1 shows the help from the package's own phone.hlp and whose book is in the XDG data
# directory of the test's HOME.
#
# Called as: bash deb_test.sh PATH/TO/telvora PATH/TO/phone.hlp BUILD_DIR
source "$(dirname "$0")/../e2e/lib.sh" || exit 1

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" > /dev/null || fail "$tool is missing: scripts/bootstrap.sh installs it"
done

# The package, in a directory of the test's own (cpack stages its files there too). cpack
# first builds what is out of date in the build tree, as it always does.
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" > "$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log"; tail -n 20 "$WORK"/out/_CPack_Packages/*/DEB/*.log)"
debs=("$WORK"/out/telvora_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
DEB=${debs[0]}

VERSION=$(dpkg-deb -f "$DEB" Version)
[ "$(dpkg-deb -f "$DEB" Package)" = telvora ] || fail "package name: $(dpkg-deb -f "$DEB" Package)"
[ "$DEB" = "$WORK/out/telvora_${VERSION}_$(dpkg --print-architecture).deb" ] ||
  fail "package file name: $DEB"
# The dependencies: those dpkg-shlibdeps finds in the program's shared libraries, and
# libcups and libicu, which the program loads only when it prints and when it romanises.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for library in 'libc6 (>= ' 'libtinfo6' 'libcups2' 'libicu'; do
  [[ "$DEPENDS" == *"$library"* ]] || fail "Depends lacks $library: $DEPENDS"
done

# lintian: no errors. Its warnings and notes are printed for the log.
if ! lintian --fail-on error --display-info "$DEB" > "$WORK/lintian.log" 2>&1; then
  fail "lintian reports errors: $(grep -E "^E: " "$WORK/lintian.log")"
fi
grep -E '^[EWI]: ' "$WORK/lintian.log" || true

# Nothing outside /usr; the program, its help file, its manual page and the documents.
ROOT="$WORK/root"
mkdir -p "$ROOT"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
ROOT=$(readlink -f "$ROOT")
outside=$(dpkg-deb -c "$DEB" | awk '{ print $NF }' | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
[ -x "$ROOT/usr/bin/telvora" ] || fail "no program at usr/bin/telvora"
cmp -s "$ROOT/usr/share/telvora/phone.hlp" "$HELP" || fail "usr/share/telvora/phone.hlp differs"
gzip -t "$ROOT/usr/share/man/man1/telvora.1.gz" || fail "the manual page is no gzip file"
zcat "$ROOT/usr/share/man/man1/telvora.1.gz" | head -1 | grep -q '^\.TH TELVORA 1 ' ||
  fail "usr/share/man/man1/telvora.1.gz is not the manual page"
# One version everywhere: the manual page's, --version's and the main menu's (below).
zcat "$ROOT/usr/share/man/man1/telvora.1.gz" | head -1 | grep -qF "\"Telvora $VERSION\"" ||
  fail "the manual page is not of version $VERSION: $(zcat "$ROOT/usr/share/man/man1/telvora.1.gz" | head -1)"
[ -s "$ROOT/usr/share/doc/telvora/copyright" ] || fail "no usr/share/doc/telvora/copyright"
changelog_top=$(zcat "$ROOT/usr/share/doc/telvora/changelog.gz" | head -1)
[[ "$changelog_top" == "telvora ($VERSION) "* ]] ||
  fail "the changelog's latest entry is not for version $VERSION: $changelog_top"

# --version from an unrelated directory: one line, no file made anywhere.
# lib.sh gives the test a HOME of its own and no TELVORA_BOOK_DIR or XDG_DATA_HOME.
HOME_DIR=$HOME
ELSEWHERE="$WORK/elsewhere"
mkdir -p "$ELSEWHERE"
version_line=$(cd "$ELSEWHERE" && "$ROOT/usr/bin/telvora" --version) ||
  fail "telvora --version failed"
[ "$version_line" = "telvora $VERSION" ] ||
  fail "telvora --version printed '$version_line', the package is version $VERSION"
left=$(find "$HOME_DIR" "$ELSEWHERE" -mindepth 1)
[ -z "$left" ] || fail "--version left files: $left"

# The full-screen program: F1 at the menu shows the help page, X Y saves an empty book in
# $HOME/.local/share/telvora, made for the user alone; the directory it was started in
# stays empty.
BIN="$ROOT/usr/bin/telvora"
BOOK_DIR="$HOME_DIR/.local/share/telvora"
# The program with no arguments in DIR, past the title to the main menu.
launch_at_menu() {
  launch "$1" HOME="$HOME"
  wait_for "Telvora"
  text " "
  wait_for "Enter number"
}
launch_at_menu "$ELSEWHERE"
screen | grep -qE " Version $VERSION( |$)" || fail "the main menu does not show Version $VERSION"
keys F1
wait_for "Help Screen"
wait_for "THE MAIN MENU"
text " "
exit_saving
[ "$(stat -c %s "$BOOK_DIR/phone.dat" 2>/dev/null)" = 151848 ] ||
  fail "no whole book at $BOOK_DIR/phone.dat: $(ls -la "$BOOK_DIR" 2>&1)"
cmp -s "$BOOK_DIR/phone.dat" <(head -c 151848 /dev/zero) || fail "the saved book is not empty"
[ "$(stat -c %a "$BOOK_DIR")" = 700 ] || fail "book directory mode $(stat -c %a "$BOOK_DIR")"
[ -z "$(ls -A "$ELSEWHERE")" ] || fail "files in the starting directory: $(ls -A "$ELSEWHERE")"
end_program

# Without the package's phone.hlp (and none in the book's directory) F1 stops with error 2,
# and the words after the stop line name the place the help was looked for.
rm "$ROOT/usr/share/telvora/phone.hlp"
launch_at_menu "$ELSEWHERE"
keys F1
wait_for "Runtime error 002"
code=$(wait_exit)
[ "$code" = 2 ] || fail "exit code $code after F1 without a help file"
tmux -L "$SOCKET" capture-pane -p -J | grep -qF "$ROOT/usr/share/telvora/phone.hlp" ||
  fail "the stop does not name $ROOT/usr/share/telvora/phone.hlp"

echo "PASS"
