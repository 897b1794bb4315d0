; The Salvadoc setup program: installs Salvadoc for the user's own account,
; without administrator rights, into %LOCALAPPDATA%\Programs\Salvadoc.
;
; Built by the win32 build (setup/CMakeLists.txt), which passes:
;   VERSION          the release, four numbers (5.0.0.1)
;   VERSION_MAJOR    its first two numbers, for Add/Remove Programs
;   VERSION_MINOR
;   COPYRIGHT        the notice of the version information
;   SALVADOC_EXE     the built Salvadoc.exe
;   REPAIR_EXE       the built salvadoc-repair.exe
;   HELP_CHM         the built help.chm
;   ICON             res/Salvadoc.ico
;   OUTFILE          the setup program to write

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all

!define PRODUCT "Salvadoc"
!define PUBLISHER "Kelvaro"
; Add/Remove Programs, for this user only.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Salvadoc"
; The program's settings. It reads and writes them but never creates the
; key, so the setup does.
!define SETTINGS_PARENT "Software\Kelvaro"
!define SETTINGS_KEY "${SETTINGS_PARENT}\Salvadoc"
!define UNINSTALLER "Uninstall.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinCore.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Help opens help.chm relative to the current folder, so the program is
; started from its own folder, here as by the shortcut.
Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\Salvadoc.exe"'
FunctionEnd

Section "Salvadoc" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=Salvadoc.exe" "${SALVADOC_EXE}"
  File "/oname=salvadoc-repair.exe" "${REPAIR_EXE}"
  File "/oname=help.chm" "${HELP_CHM}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut's working folder is $OUTDIR, the install folder, where
  ; Help finds help.chm.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Salvadoc.exe" "" "$INSTDIR\Salvadoc.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Salvadoc.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; The settings key with its first values, only when it does not exist: an
  ; upgrade keeps what the user set, even a value the user removed.
  ; The key is looked for as the program opens it (KEY_QUERY_VALUE).
  System::Call 'advapi32::RegOpenKeyEx(p ${HKEY_CURRENT_USER}, t "${SETTINGS_KEY}", i 0, i 0x0001, *p .r1) i .r0'
  ${If} $0 = 0
    System::Call 'advapi32::RegCloseKey(p r1)'
  ${Else}
    ; Saved copies go into the user's Documents folder, which always exists
    ; and which a user knows where to find; the program keeps the folder
    ; with a final backslash.
    StrCpy $1 "$DOCUMENTS"
    StrCpy $2 "$1" "" -1
    ${If} $2 != "\"
      StrCpy $1 "$1\"
    ${EndIf}
    WriteRegStr HKCU "${SETTINGS_KEY}" "SaveFolder" "$1"
    WriteRegStr HKCU "${SETTINGS_KEY}" "Suffix" "_repaired"
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\Salvadoc.exe"
  Delete "$INSTDIR\salvadoc-repair.exe"
  Delete "$INSTDIR\help.chm"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only what the setup put there: a folder the user filled stays.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The settings go too: a user who uninstalls expects nothing left behind.
  ; An upgrade runs the setup over the installed copy without uninstalling,
  ; so the settings survive upgrades. The maker's key goes only when nothing
  ; else is under it.
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
SectionEnd
