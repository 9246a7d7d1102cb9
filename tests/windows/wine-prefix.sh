#!/usr/bin/env bash
# Settles a fresh Wine prefix ($WINEPREFIX) for Orvo's tests: the dialog fonts
# Windows programs ask for by name are substituted by an installed CJK font,
# and the system's ANSI code page is Chinese (936), as on the users' systems.
set -euo pipefail
font="WenQuanYi Micro Hei"
subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for name in "MS Shell Dlg" "MS Shell Dlg 2" "SimSun" "NSimSun" "Microsoft YaHei" "Tahoma" "MS Sans Serif"; do
  wine reg add "$subst" /v "$name" /t REG_SZ /d "$font" /f >/dev/null
done
nls='HKLM\System\CurrentControlSet\Control\Nls\CodePage'
wine reg add "$nls" /v ACP /t REG_SZ /d 936 /f >/dev/null
wine reg add "$nls" /v OEMCP /t REG_SZ /d 936 /f >/dev/null
