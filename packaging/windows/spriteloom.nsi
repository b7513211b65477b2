; The setup program of Spriteloom for 64-bit Windows (NSIS 3, Debian's nsis):
;
;   makensis -DVERSION=9.99 -DSTAGE=<the installed folder> -DOUTFILE=<setup.exe> spriteloom.nsi
;
; STAGE is what `cmake --install` put in one folder (the programs, the documents, the licences,
; the example). The setup program installs it into Program Files\Spriteloom, adds a Start-menu
; entry, lets .h3l projects and .def files open in Spriteloom, and registers an uninstaller,
; which removes all of it again. `setup.exe /S` and `uninstall.exe /S` run without a question.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "x64.nsh"

Name "Spriteloom ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Spriteloom"
InstallDirRegKey HKLM "Software\Spriteloom" "InstallDir"
Icon "${STAGE}\spriteloom.ico"
UninstallIcon "${STAGE}\spriteloom.ico"
LicenseData "${STAGE}\LICENSE"
ShowInstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Spriteloom"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Spriteloom"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Spriteloom"
  CreateShortCut "$SMPROGRAMS\Spriteloom\Spriteloom.lnk" "$INSTDIR\spriteloom.exe" "" "$INSTDIR\spriteloom.ico"
  CreateShortCut "$SMPROGRAMS\Spriteloom\Uninstall Spriteloom.lnk" "$INSTDIR\uninstall.exe"

  ; Projects and DEF files open in the window ("spriteloom FILE").
  WriteRegStr HKLM "Software\Classes\.h3l" "" "Spriteloom.Project"
  WriteRegStr HKLM "Software\Classes\.def" "" "Spriteloom.Def"
  WriteRegStr HKLM "Software\Classes\Spriteloom.Project" "" "Spriteloom project"
  WriteRegStr HKLM "Software\Classes\Spriteloom.Project\DefaultIcon" "" "$INSTDIR\spriteloom.ico"
  WriteRegStr HKLM "Software\Classes\Spriteloom.Project\shell\open\command" "" '"$INSTDIR\spriteloom.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Spriteloom.Def" "" "DEF sprite archive"
  WriteRegStr HKLM "Software\Classes\Spriteloom.Def\DefaultIcon" "" "$INSTDIR\spriteloom.ico"
  WriteRegStr HKLM "Software\Classes\Spriteloom.Def\shell\open\command" "" '"$INSTDIR\spriteloom.exe" "%1"'

  WriteRegStr HKLM "Software\Spriteloom" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Spriteloom"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Spriteloom developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\spriteloom.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Spriteloom\Spriteloom.lnk"
  Delete "$SMPROGRAMS\Spriteloom\Uninstall Spriteloom.lnk"
  RMDir "$SMPROGRAMS\Spriteloom"

  ; The file types, only while they still open in Spriteloom (another program may have taken
  ; them over since).
  ReadRegStr $0 HKLM "Software\Classes\.h3l" ""
  StrCmp $0 "Spriteloom.Project" 0 +2
    DeleteRegKey HKLM "Software\Classes\.h3l"
  ReadRegStr $0 HKLM "Software\Classes\.def" ""
  StrCmp $0 "Spriteloom.Def" 0 +2
    DeleteRegKey HKLM "Software\Classes\.def"
  DeleteRegKey HKLM "Software\Classes\Spriteloom.Project"
  DeleteRegKey HKLM "Software\Classes\Spriteloom.Def"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Spriteloom"

  ; What the setup program installed, by name: files a user put into the folder stay.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
