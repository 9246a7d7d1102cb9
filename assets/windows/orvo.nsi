; Orvo's installer: a per-user install (no administrator rights) into the
; user's own programs folder, a Start-menu entry and an uninstaller.
; scripts/build-windows.sh --installer defines ORVO_DIST, ORVO_VERSION, ORVO_OUT.
; Orvo is a 64-bit program: so is its installer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvo"

Name "Orvo"
Caption "Orvo ${ORVO_VERSION} 安装"
OutFile "${ORVO_OUT}"
InstallDir "$LOCALAPPDATA\Programs\Orvo"
InstallDirRegKey HKCU "Software\Orvo" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Orvo"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${ORVO_DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Orvo"
  CreateShortcut "$SMPROGRAMS\Orvo\Orvo.lnk" "$INSTDIR\orvo.exe"
  CreateShortcut "$SMPROGRAMS\Orvo\卸载 Orvo.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\Orvo" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Orvo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${ORVO_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orvo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The user's own files (Config.ini, catalogues, diaries) live in the install
; folder when it is writable; the uninstaller removes only what it installed
; and leaves the folder when the user's files are still in it.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Orvo\Orvo.lnk"
  Delete "$SMPROGRAMS\Orvo\卸载 Orvo.lnk"
  RMDir "$SMPROGRAMS\Orvo"
  !include "${ORVO_FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Orvo"
SectionEnd
