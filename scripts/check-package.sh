#!/usr/bin/env bash
# Checks the Debian packages made from a built tree: packs them with cpack
# into a scratch folder (no second compile; the program finds its modules
# relative to itself, so the tree's own install prefix does not matter), then
# runs lintian (an error fails the check), desktop-file-validate on the menu
# entry as packaged, and looks at what a new user depends on: a CJK font and
# xdg-utils required, the web engine in orvo-browser alone and only
# recommended. With a second argument the packages are kept there.
# Usage: scripts/check-package.sh <build directory> [output folder]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
main=$(ls "$work"/out/orvo_*.deb) || fail "no orvo package"
browser=$(ls "$work"/out/orvo-browser_*.deb) || fail "no orvo-browser package"

# Errors fail; warnings are shown.
lintian --fail-on error "$main" "$browser" ||
  fail "lintian found errors"

dpkg-deb -x "$main" "$work/root"
dpkg-deb -x "$browser" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/orvo.desktop" || fail "desktop entry not valid"

field() { dpkg-deb -f "$1" "$2"; }
# Each required relation is one alternative list of the field.
depends=$(field "$main" Depends)
for needed in "fonts-wqy-microhei | fonts-noto-cjk" xdg-utils libqt6svg6 libqt6sql6-sqlite; do
  grep -qF -- "$needed" <<<"$depends" || fail "orvo does not depend on $needed: $depends"
done
grep -q 'webengine' <<<"$depends" && fail "orvo depends on the web engine: $depends"
grep -qw 'orvo-browser' <<<"$(field "$main" Recommends)" || fail "orvo does not recommend orvo-browser"
grep -qF "orvo (= $(field "$main" Version))" <<<"$(field "$browser" Depends)" ||
  fail "orvo-browser does not depend on its own orvo"

# The web engine's module lies in orvo-browser only, where the installed
# program looks for its modules.
dpkg-deb -c "$main" | grep -q 'liborvo_browser\.so' && fail "the browser module is in orvo"
# (the folder relative to the program is a UTF-16 literal in it)
relative=$(strings -e l -n 8 "$work/root/usr/bin/orvo" | grep -m1 -x '/\.\./lib.*/orvo/modules' || true)
modules=$(realpath -m "$work/root/usr/bin$relative")
[ -f "$modules/liborvo_browser.so" ] || fail "the installed program does not find its modules (looked in '$modules')"
for doc in copyright changelog.gz; do
  for package in orvo orvo-browser; do
    [ -s "$work/root/usr/share/doc/$package/$doc" ] || fail "/usr/share/doc/$package/$doc missing"
  done
done

if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  cp "$main" "$browser" "$2"/
fi
echo "check-package: $(basename "$main") $(basename "$browser") passed"
