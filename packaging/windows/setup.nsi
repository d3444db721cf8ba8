; The Windows installer: puts Sumfloor.vst3 into the system's VST3 folder
; (C:\Program Files\Common Files\VST3) and Sumfloor.clap into its CLAP folder
; (C:\Program Files\Common Files\CLAP), the licence and notices beside an
; uninstaller in C:\Program Files\Sumfloor, and registers the uninstaller among
; the installed programs. Runs without questions with /S.
;
; makensis -DVERSION=... -DBUNDLE=... -DCLAP=... -DNOTICES=... -DOUTFILE=... setup.nsi
;   BUNDLE   the Sumfloor.vst3 folder
;   CLAP     the Sumfloor.clap file
;   NOTICES  a folder with LICENSE.txt, copyright.txt and the folder notices

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel admin

!define PRODUCT "Sumfloor"
!define PUBLISHER "Quintmere"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall ${PRODUCT}.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show

Page license
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${NOTICES}\LICENSE.txt"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "${PRODUCT}"
    ; An older copy's files go first, so that none of them is left beside the new ones.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    File /r "${BUNDLE}\*.*"

    SetOutPath "$COMMONFILES64\CLAP"
    File "${CLAP}"

    SetOutPath "$INSTDIR"
    File /r "${NOTICES}\*.*"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (VST3, CLAP)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    ; The VST3 folder itself only if nothing else is in it.
    RMDir "$COMMONFILES64\VST3"
    Delete "$COMMONFILES64\CLAP\${PRODUCT}.clap"
    RMDir "$COMMONFILES64\CLAP"
    ; The installer's own files by name, so that a folder chosen with /D loses nothing else.
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\copyright.txt"
    Delete "$INSTDIR\notices\libpng.txt"
    Delete "$INSTDIR\notices\libjpeg-turbo.txt"
    Delete "$INSTDIR\notices\zlib.txt"
    RMDir "$INSTDIR\notices"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
