#!/usr/bin/env bash
# Takes the README's screenshots of the running program under a private X server:
#   docs/screenshots.sh [part...]  (builds nothing; expects build/run/orvo and build/run/modules)
# The parts: sidebar process_manager cd_drive settings_backup database_browser
# web_search weather login; all of them by default.
# Writes docs/sidebar-*.png, docs/tray-menu.png, docs/calendar.png, docs/diary.png,
# docs/mini-window.png and the tool windows: docs/process-manager.png, docs/cd-drive.png,
# docs/settings-backup.png, docs/database-browser.png, docs/web-search.png,
# docs/weather.png and docs/login.png (the login of the network disk and the mail sender).
# Each tool window is taken in a run of its own, so one tool's message boxes cannot
# disturb the next. The weather comes from a forecast served on 127.0.0.1 by the script;
# the database browser shows a small SQLite file the script writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${ORVO_SHOTS_INNER:-}" ]; then
  ORVO_SHOTS_INNER=1 exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi

work=$(mktemp -d)
app=
sub=
server=
cleanup() {
  [ -n "$sub" ] && kill "$sub" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A forecast for the weather window: two days for each of the cities it lists, in
# the order of its request, served by a tiny HTTP server on 127.0.0.1.
today=$(date +%F)
python3 - "$work/forecast.json" "$today" <<'EOF'
import datetime, json, sys
# latitude per city, in the window's order (north-east to south-west)
lat = [39.9, 39.1, 38.0, 37.9, 40.8, 41.8, 38.9, 43.8, 45.8, 31.2, 32.1, 31.3, 30.3, 29.9,
       31.8, 26.1, 24.5, 28.7, 36.7, 36.1, 34.8, 30.6, 28.2, 23.1, 22.5, 22.8, 20.0, 29.6,
       30.6, 26.7, 25.0, 29.7, 34.3, 36.1, 36.6, 38.5, 43.8, 22.3, 22.2, 25.0]
codes = [0, 1, 2, 3, 61, 2, 1, 71, 0, 3, 63, 2, 80, 1, 0, 3, 2]
start = datetime.date.fromisoformat(sys.argv[2])
days = [str(start), str(start + datetime.timedelta(days=1))]
places = []
for i, l in enumerate(lat):
    high = round(31 - 1.35 * (l - 20) + (i % 3) * 0.6, 1)
    low = round(high - 7 - (i % 4), 1)
    places.append({"latitude": l, "longitude": 0, "daily_units": {}, "daily": {
        "time": days,
        "weather_code": [codes[i % len(codes)], codes[(i + 5) % len(codes)]],
        "temperature_2m_min": [low, round(low - 1.5 + (i % 2) * 2.5, 1)],
        "temperature_2m_max": [high, round(high - 1 + (i % 3), 1)],
        "wind_speed_10m_max": [8 + (i * 7) % 25, 5 + (i * 11) % 30],
        "wind_direction_10m_dominant": [(i * 47) % 360, (i * 83 + 20) % 360]}})
open(sys.argv[1], "w").write(json.dumps(places, ensure_ascii=False))
EOF
python3 - "$work/forecast.json" "$work/port" <<'EOF' &
import http.server, sys
body = open(sys.argv[1], "rb").read()
class Forecast(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Forecast)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_port))
import os; os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
EOF
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

# A small SQLite database for the database browser.
python3 - "$work/contacts.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("create table 通讯录 (编号 integer primary key, 姓名 text, 城市 text, 电话 text)")
db.executemany("insert into 通讯录 values (?, ?, ?, ?)", [
    (1, "张伟", "北京", "010-62345678"),
    (2, "王芳", "上海", "021-54321987"),
    (3, "李娜", "广州", "020-87654321"),
    (4, "刘洋", "成都", "028-85556677"),
    (5, "陈静", "南京", "025-83456789"),
    (6, "杨帆", "西安", "029-87651234"),
])
db.execute("create table 备忘 (编号 integer primary key, 内容 text)")
db.execute("insert into 备忘 values (1, '周五交报告')")
db.commit()
EOF

# One account for the login window, so it opens without the account window:
# the account table is a 548-byte header and 204-byte records of GBK texts.
python3 - "$work/Database.edb" <<'EOF'
import struct, sys
fields = [("邮箱", 4, 70), ("登陆帐号", 74, 50), ("发送服务器", 124, 20),
          ("发送端口", 144, 20), ("接收服务器", 164, 20), ("接收端口", 184, 20)]
header = bytearray(548)
header[0:4] = b"WEDB"
struct.pack_into("<IdIII", header, 4, 0x00010000, 38499.3285648148, 1, 33, 204)
struct.pack_into("<I", header, 112, len(fields))
for i, (name, offset, width) in enumerate(fields):
    at = 116 + i * 72
    encoded = name.encode("gbk")
    header[at:at + len(encoded)] = encoded
    struct.pack_into("<III", header, at + 20, 10, offset, width)
record = bytearray(204)
values = ["zhangwei@example.com", "zhangwei", "smtp.example.com", "465", "pop.example.com", "995"]
for (name, offset, width), value in zip(fields, values):
    record[offset:offset + len(value)] = value.encode("gbk")
open(sys.argv[1], "wb").write(bytes(header) + bytes(record))
EOF

# A fresh run folder: the program, its modules, the settings and the account table.
new_run() {
  run=$(mktemp -d "$work/run.XXXXXX")
  cp "$root/build/run/orvo" "$run/"
  cp -r "$root/build/run/modules" "$run/"
  mkdir -p "$run/UCARD"
  cp "$work/Database.edb" "$run/UCARD/"
  printf '[天气预报设置]\r\n天气数据地址=http://127.0.0.1:%s/v1/forecast\r\n' "$port" |
    iconv -f UTF-8 -t GBK >"$run/Config.ini"
}
start_app() {
  new_run
  export XDG_CONFIG_HOME="$run/config"
  (cd "$run" && exec ./orvo >/dev/null 2>&1) &
  app=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Orvo超级工具箱' >/dev/null
  sleep 1.5
}
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  app=
}

shot() { # name x y w h
  import -window root -crop "$4x$5+$2+$3" +repage "$root/docs/$1.png"
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.6; }
# The visible window with this exact title, waiting for it.
window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | tail -n1; }
height=$(xdpyinfo | awk '/dimensions/ {split($2, d, "x"); print d[2]}')
width=$(xdpyinfo | awk '/dimensions/ {split($2, d, "x"); print d[1]}')

# The sidebar's panels, the tray menu, the calendar, the diary and the mini window.
take_sidebar() {
  click 13 149; shot sidebar-computer-tools 0 0 240 "$((height - 28))"
  click 13 114; shot sidebar-network-tools 0 0 240 "$((height - 28))"
  click 13 183; shot sidebar-common-tools 0 0 240 "$((height - 28))"
  click 13 78;  shot sidebar-quick-launch 0 0 240 "$((height - 28))"

  # The tray icon sits in trayer's panel; right-click it for the menu.
  read -r tx ty < <(xdotool search --class trayer | tail -n1 | xargs -I{} xdotool getwindowgeometry {} |
    awk '/Position/ {split($2, p, ",")} /Geometry/ {split($2, g, "x"); print p[1] + g[1] - 12, p[2] + 14}')
  click "$tx" "$ty" 3
  shot tray-menu "$((width - 460))" 0 460 420
  xdotool key Escape; sleep 0.4

  # The calendar, opened from the computer-tools panel.
  click 13 149; click 105 490; sleep 1
  import -window "$(window 日历)" "$root/docs/calendar.png"
  # Closing a tool window brings the sidebar back; then the diary.
  xdotool windowactivate --sync "$(window 日历)" key alt+F4; sleep 0.8
  click 13 149; click 105 390; sleep 1
  import -window "$(window 亲密日记薄)" "$root/docs/diary.png"
  xdotool windowactivate --sync "$(window 亲密日记薄)" key alt+F4; sleep 0.8

  # Hide the sidebar to show the mini window at its place.
  click 164 16
  shot mini-window 0 0 120 90
}

# A tool's window: a click on its panel's hotspot, then on the tool's button at
# x=108 of the panel, then waits for the window by its title. Sets $id.
open_tool() { # panel-y button-y title
  click 13 "$1"
  click 108 "$2"
  id=$(window "$3")
  [ -n "$id" ]
}

# The process list with the window manager's process chosen: its mapped files
# below, its Debian package at the right.
take_process_manager() {
  open_tool 149 595 'Orvo-进程管理器'; sleep 2
  xdotool mousemove --window "$id" 60 118 click 1; sleep 0.3
  xdotool type --delay 30 openbox; sleep 2.5
  import -window "$id" "$root/docs/process-manager.png"
}
take_cd_drive() {
  open_tool 149 697 '光驱小管家'; sleep 1.5
  import -window "$id" "$root/docs/cd-drive.png"
}
take_settings_backup() {
  open_tool 149 800 '注册表备份专家'; sleep 1.5
  import -window "$id" "$root/docs/settings-backup.png"
}
# The sample database open, its contact table chosen and the first record in
# the panel below.
take_database_browser() {
  open_tool 149 903 '数据库浏览器'; sleep 1
  xdotool mousemove --window "$id" 50 47 click 1
  local dialog
  dialog=$(window 请选择要打开的数据库)
  sleep 0.8
  xdotool windowactivate --sync "$dialog" type --delay 20 "$work/contacts.db"
  sleep 0.3
  xdotool key Return; sleep 1.5
  xdotool mousemove --window "$id" 60 70 click 1; sleep 0.3
  xdotool key Down; sleep 1.5
  xdotool mousemove --window "$id" 300 66 click 1; sleep 1
  import -window "$id" "$root/docs/database-browser.png"
}
# The list of engines dropped down: the list is a window of its own, so the
# picture is taken from the screen at the window's place.
take_web_search() {
  open_tool 114 392 '网络搜索'; sleep 2.5
  xdotool mousemove --window "$id" 487 83 click 1; sleep 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  shot web-search "$X" "$Y" "$WIDTH" "$HEIGHT"
}
# The forecast comes from the local server; a failed fetch would show a message box.
take_weather() {
  open_tool 114 495 '天气预报'; sleep 3
  if xdotool search --onlyvisible --name '^取天气预报失败$' >/dev/null; then
    echo "screenshots: the forecast was not fetched" >&2
    return 1
  fi
  import -window "$id" "$root/docs/weather.png"
}
# riRe opens the login first; the mail sender ("dede") starts from the same window.
take_login() {
  open_tool 114 184 'Plumo riRe  Ver 1.0.0'; sleep 1.5
  import -window "$id" "$root/docs/login.png"
}

# Each picture set in a run of the program of its own, so that a tool's message
# boxes or modal windows cannot disturb the next; a failure is reported and the
# others are still taken.
failed=0
parts=("$@")
[ "${#parts[@]}" -gt 0 ] ||
  parts=(sidebar process_manager cd_drive settings_backup database_browser web_search weather login)
for part in "${parts[@]}"; do
  (
    trap stop_app EXIT
    start_app
    "take_$part"
  ) &
  sub=$!
  if ! wait "$sub"; then
    echo "screenshots: the pictures of $part failed" >&2
    failed=1
  fi
  sub=
done
exit "$failed"
