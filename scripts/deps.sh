#!/usr/bin/env bash
# Installs the Debian packages Orvo needs. Idempotent: only what is missing is installed.
# Usage: scripts/deps.sh build|package|test|sanitize|format
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
  qt6-webengine-dev qt6-tools-dev qt6-translations-l10n
  zlib1g-dev libminizip-dev libgmime-3.0-dev mdbtools mdbtools-dev libqt6sql6-sqlite
  libsdl2-mixer-dev qtkeychain-qt6-dev libfontconfig-dev libsodium-dev
  fonts-wqy-microhei adwaita-icon-theme
)
# What checks the Debian packages (scripts/check-package.sh).
package_check_pkgs=(lintian desktop-file-utils binutils)
test_pkgs=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth trayer openbox x11-utils xdotool imagemagick librsvg2-bin
  dovecot-core dovecot-pop3d dovecot-imapd python3 python3-aiosmtpd openssl curl
  libreoffice-writer-nogui
  dconf-cli dconf-service dbus sqlite3
  "${package_check_pkgs[@]}"
)

# The sanitizer and fuzzing builds use clang and its sanitizer runtimes.
sanitize_pkgs=(clang libclang-rt-14-dev)
# The one clang-format version the tree is laid out with (scripts/format.sh).
format_pkgs=(clang-format-14)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  package) want+=("${package_check_pkgs[@]}") ;;
  test) want+=("${test_pkgs[@]}") ;;
  sanitize) want+=("${test_pkgs[@]}" "${sanitize_pkgs[@]}") ;;
  format) want=("${format_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# dovecot's package scripts try to start the system service; keep them from doing so.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
