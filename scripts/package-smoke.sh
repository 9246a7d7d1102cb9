#!/usr/bin/env bash
# Installs the built Debian packages into a freshly bootstrapped minimal
# Debian 12, as a new user would: apt resolves the dependencies, orvo
# --version answers without a display, the sidebar starts under Xvfb as a
# normal user (a screenshot is kept), nothing is written under /usr, and
# removing the packages leaves nothing behind. It installs the light package
# first (no recommends, so no orvo-browser) and then orvo-browser, and prints
# the space each takes.
#
# Needs root, debootstrap and a reachable Debian mirror; otherwise it says so
# and exits 77 (skipped). Downloads a few hundred megabytes.
# Usage: scripts/package-smoke.sh <folder with the .deb files> [work folder]
#   e.g. scripts/package.sh && scripts/package-smoke.sh build-package
set -euo pipefail
debs=$(cd "${1:?folder with orvo_*.deb and orvo-browser_*.deb}" && pwd)
work=${2:-/tmp/orvo-package-smoke}
mirror=${ORVO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
skip() { echo "package-smoke: skipped: $*"; exit 77; }
fail() { echo "package-smoke: FAILED: $*" >&2; exit 1; }
say() { echo "package-smoke: $*"; }

[ "$(id -u)" -eq 0 ] || skip "needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
curl -fsI -m 20 "$mirror/dists/bookworm/InRelease" >/dev/null 2>&1 || skip "$mirror is not reachable"
main_deb=$(cd "$debs" && ls orvo_*.deb) || fail "no orvo package in $debs"
browser_deb=$(cd "$debs" && ls orvo-browser_*.deb) || fail "no orvo-browser package in $debs"

root=$work/root
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mkdir -p "$work"
if [ ! -x "$root/usr/bin/apt-get" ]; then
  say "bootstrapping Debian 12 (minbase) into $root"
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; fail "debootstrap failed"; }
fi
for fs in proc dev; do
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    dev) mount --rbind /dev "$root/dev" ;;
  esac
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
apt_get() { in_root apt-get -y -q -o Dpkg::Use-Pty=0 "$@" >>"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log"; fail "apt-get $*"; }; }

# What the test itself needs (a display and a screen grabber), and a normal user.
apt_get update
apt_get install --no-install-recommends xvfb xauth x11-apps
chroot "$root" id -u tester >/dev/null 2>&1 || chroot "$root" useradd -m tester
install -d -m 1777 "$root/tmp/.X11-unix"
rm -rf "$root/tmp/orvo-debs" && mkdir -p "$root/tmp/orvo-debs" && cp "$debs/$main_deb" "$debs/$browser_deb" "$root/tmp/orvo-debs/"

# Everything on the system but the scratch and the package manager's own
# records, to tell what the packages leave behind.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./home \
    -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -print | sort)
}
used_kb() { du -skx --exclude="$root/var/cache" "$root" | cut -f1; }
snapshot >"$work/before.txt"
before_kb=$(used_kb)

say "installing orvo without recommends"
apt_get install --no-install-recommends "/tmp/orvo-debs/$main_deb"
light_kb=$(used_kb)
in_root dpkg-query -W -f='${Status}\n' fonts-wqy-microhei fonts-noto-cjk 2>/dev/null | grep -q 'install ok installed' ||
  fail "no CJK font came with orvo"
in_root dpkg-query -W -f='${Status}\n' xdg-utils | grep -q 'install ok installed' || fail "xdg-utils did not come with orvo"

version=$(chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin orvo --version 2>&1) ||
  fail "orvo --version: $version"
say "orvo --version: $(tr '\n' ' ' <<<"$version")"
grep -q '^Orvo ' <<<"$version" || fail "orvo --version printed: $version"
# The installed program finds its modules where the package put them; the
# web engine's only with orvo-browser.
modules_found() {
  chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin orvo --version | grep '^Modules: /usr/lib/'
}
modules_found | grep -q 'orvo_sound' || fail "installed modules not found: $(modules_found)"
modules_found | grep -q 'orvo_browser' && fail "the browser module came without orvo-browser"

# The sidebar under Xvfb as the normal user, on a display no other server has.
run_as_user() {
  local display=$1 shot=$2
  chroot --userspec=tester:tester "$root" env -i HOME=/home/tester PATH=/usr/bin:/bin LANG=C.UTF-8 sh -c "
    Xvfb :$display -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 & xvfb=\$!
    sleep 2
    DISPLAY=:$display orvo >/tmp/orvo.log 2>&1 & orvo=\$!
    sleep 10
    kill -0 \$orvo || { echo 'orvo ended early'; cat /tmp/orvo.log; kill \$xvfb; exit 1; }
    DISPLAY=:$display xwd -root -silent >/tmp/shot.xwd
    kill \$orvo; sleep 1; kill -9 \$orvo 2>/dev/null; kill \$xvfb; wait
    exit 0" || fail "orvo did not run under Xvfb"
  cp "$root/tmp/shot.xwd" "$work/$shot.xwd"
  command -v convert >/dev/null && convert "xwd:$work/$shot.xwd" "$work/$shot.png" && rm "$work/$shot.xwd"
  say "screenshot: $(ls "$work/$shot".*)"
}
display=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
touch "$work/started"
run_as_user "$display" light
written=$(cd "$root" && find usr etc -newer "$work/started" | head)
[ -z "$written" ] || fail "the program wrote under /usr or /etc: $written"
[ -d "$root/home/tester/.local/share/Orvo" ] || fail "no data folder in ~/.local/share/Orvo"
say "data folder: $(cd "$root/home/tester/.local/share/Orvo" && ls | tr '\n' ' ')"

say "installing orvo-browser"
apt_get install --no-install-recommends "/tmp/orvo-debs/$browser_deb"
full_kb=$(used_kb)
modules_found | grep -q 'orvo_browser' || fail "orvo-browser's module not found: $(modules_found)"
run_as_user "$display" with-browser

say "removing"
apt_get purge orvo orvo-browser
apt_get autoremove --purge
snapshot >"$work/after.txt"
left=$(comm -13 "$work/before.txt" "$work/after.txt")
[ -z "$left" ] || fail "left behind after removal:
$left"
in_root dpkg -l | grep -q ' orvo' && fail "orvo still listed by dpkg"
say "installed: orvo with its dependencies $(((light_kb - before_kb) / 1024)) MB; orvo-browser adds $(((full_kb - light_kb) / 1024)) MB"
say "passed; nothing left after removal (the user's data in /home/tester stays, as it should)"
