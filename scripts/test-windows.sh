#!/usr/bin/env bash
# The Windows stage of ./test: builds Windows Orvo and its test programs with
# mingw-w64 (scripts/build-windows.sh) and runs them under Wine in a private
# Wine prefix, then the smoke test of the real orvo.exe (tests/windows/).
# The mail test servers of ./test must be running (their env sourced).
# Usage: scripts/test-windows.sh [ctest arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${ORVO_WIN_BUILD:-$here/build-windows}

"$here/scripts/build-windows.sh" --installer

# A Wine prefix of the build's own, made once: Chinese text in Wine's own
# dialog fonts, no desktop integration, the ANSI code page of a Chinese system.
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/.orvo-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  "$here/tests/windows/wine-prefix.sh"
  wineserver -w
  touch "$WINEPREFIX/.orvo-ready"
fi

# Schannel checks the test mail servers against the system's store only.
if [ -n "${ORVO_TEST_CA_CERT:-}" ]; then
  wine "$out/tests/windows/orvo_trust_ca.exe" "Z:$ORVO_TEST_CA_CERT"
fi
# The programs run one at a time, each with 120 s and up to three tries: Wine
# is slow to start a process and now and then slower still.
ctest --test-dir "$out" --output-on-failure --repeat until-pass:3 "$@"
"$here/tests/support/with-xvfb.sh" "$here/tests/windows/smoke.sh" "$out"
wineserver -k || true
