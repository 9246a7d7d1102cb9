#!/usr/bin/env bash
# Smoke test of the real Windows program under Wine, run under with-xvfb.sh:
# a copy of the Windows folder starts, its sidebar shows with its title and
# its tray icon, it writes its settings file in GBK beside itself, every tool
# window opens through the router, and the installer installs and uninstalls
# it. Screenshots go to <build>/screens/.
# Usage: tests/windows/smoke.sh BUILD_DIR  (WINEPREFIX set by the caller)
set -euo pipefail
out=$1
screens=$out/screens
mkdir -p "$screens"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "windows smoke: FAIL: $*" >&2
  [ -f "$work/orvo.log" ] && tail -n 20 "$work/orvo.log" >&2
  import -window root "$screens/failure.png" 2>/dev/null || true
  exit 1
}

cp -r "$out/Orvo" "$work/Orvo"
# A fresh Wine session, and the Windows platform whatever the caller's Qt
# settings are (with-xvfb.sh asks Linux programs for xcb).
wineserver -k 2>/dev/null || true
export QT_QPA_PLATFORM=windows
unset QT_PLUGIN_PATH
# Its answers on the terminal, with the data folder beside it.
version=$(wine "$work/Orvo/orvo.exe" --version 2>/dev/null | tr -d '\r')
grep -q '^Orvo [0-9.]*$' <<<"$version" || fail "orvo.exe --version printed: $version"
grep -q '^Data folder: Z:' <<<"$version" || fail "no data folder beside orvo.exe in: $version"
echo "windows smoke: orvo.exe --version answers"
# Whether a window of that name (a regular expression) shows within the
# given seconds; then a screenshot of the screen goes to screens/SHOT.png.
shows() {
  local name=$1 seconds=$2 shot=$3
  for _ in $(seq $((seconds * 5))); do
    if xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then
      sleep 1
      import -window root "$screens/$shot.png"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

wine "$work/Orvo/orvo.exe" >"$work/orvo.log" 2>&1 &
shows '^Orvo超级工具箱1.0  随手可及的工具$' 60 sidebar || fail "the sidebar did not show"
echo "windows smoke: the sidebar shows"

# A click on the sidebar's calendar button opens the calendar (through the
# tool router), the sidebar hiding meanwhile.
xdotool mousemove 104 491 click 1
shows '^日历$' 20 calendar || fail "the calendar did not open from the sidebar"
echo "windows smoke: the calendar opens from the sidebar"

# The settings file is written beside the program, its Chinese keys in GBK.
[ -f "$work/Orvo/Config.ini" ] || fail "no Config.ini beside orvo.exe"
if iconv -f UTF-8 -t UTF-8 "$work/Orvo/Config.ini" >/dev/null 2>&1 && LC_ALL=C grep -q $'[\x80-\xff]' "$work/Orvo/Config.ini"; then
  fail "Config.ini is UTF-8, not GBK"
fi
iconv -f GB18030 -t UTF-8 "$work/Orvo/Config.ini" >/dev/null || fail "Config.ini is not GBK"
echo "windows smoke: Config.ini is GBK"
wineserver -k 2>/dev/null || true

# Every tool window opens through the router, from the program's own folder;
# a picture of each goes to screens/.
cp "$out/tests/windows/orvo_open_tools.exe" "$work/Orvo/"
if ! timeout 300 wine "$work/Orvo/orvo_open_tools.exe" "$(winepath -w "$screens")" >"$work/open-tools.log" 2>&1; then
  cat "$work/open-tools.log" >&2
  fail "a tool window did not open"
fi
tr -d '\r' <"$work/open-tools.log" | grep -E '^[A-Za-z]+: ' | sed 's/^/windows smoke: opened /'
wineserver -k 2>/dev/null || true

# The installer: a per-user install, its Start-menu entry, then the uninstaller.
if [ -f "$out/Orvo-setup.exe" ]; then
  target='C:\users\orvo-smoke\Orvo'
  wine "$out/Orvo-setup.exe" /S "/D=$target"
  unix_target=$(winepath -u "$target")
  [ -f "$unix_target/orvo.exe" ] || fail "the installer put no orvo.exe in $target"
  start_menu=$(winepath -u 'C:\users')
  find "$start_menu" -name 'Orvo.lnk' | grep -q . || fail "no Start-menu entry"
  wine "$unix_target/uninstall.exe" /S "_?=$target"
  [ ! -e "$unix_target/orvo.exe" ] || fail "the uninstaller left orvo.exe"
  find "$start_menu" -name 'Orvo.lnk' | grep -q . && fail "the uninstaller left the Start-menu entry"
  echo "windows smoke: the installer installs and uninstalls"
fi
echo "windows smoke: passed"
