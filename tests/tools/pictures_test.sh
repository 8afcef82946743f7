# The README's pictures are drawn from the golden screens and must match them.
source "$(dirname "$0")/../e2e/lib.sh"
bash "$(dirname "$0")/../../scripts/pictures.sh" --check "$BUILD" || fail "run scripts/pictures.sh to redraw them"
echo "pictures: ok"
