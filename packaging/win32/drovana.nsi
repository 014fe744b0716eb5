; Drovana's Windows installer, drovana-VERSION-setup.exe: a per-user install (no administrator
; rights) of the files of the Windows zip, Start-menu entries with a profile per game, an entry
; in Apps & features, and the game plugin put into the games Steam has installed.
;
; makensis -DVERSION=1.7.0 -DFILES=<the unpacked zip's folder> -DICON=drovana.ico
;          -DOUTFILE=drovana-1.7.0-setup.exe drovana.nsi
;
; Command line of the setup file: /S silent; /PLUGIN=no puts the plugin into no game (default:
; every game found; a game that has our plugin already always gets this version's); /DESKTOP
; desktop shortcuts too; /D=FOLDER another program folder (last, unquoted).
; Of the uninstaller: /S silent; /REMOVESETTINGS removes the profiles too.
; Exit status: 0 done; 1 cancelled; 2 aborted (Drovana running, in silent mode); 3 installed,
; but the plugin could not be put into a game (the log says why).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
    !error "give VERSION, FILES, ICON and OUTFILE with -D"
!endif
!ifndef FILES
    !error "give VERSION, FILES, ICON and OUTFILE with -D"
!endif
!ifndef ICON
    !error "give VERSION, FILES, ICON and OUTFILE with -D"
!endif
!ifndef OUTFILE
    !error "give VERSION, FILES, ICON and OUTFILE with -D"
!endif

!define PRODUCT "Drovana"
!define PUBLISHER "The Drovana developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Drovana"
!define MUTEX "Drovana for ETS2/ATS"
!define ETS2 "Euro Truck Simulator 2"
!define ATS "American Truck Simulator"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Drovana"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
${StrStr}
${StrRep}

; Per game: its folder ("" while not found), what the page says of it, whether it gets the
; plugin, and the page's checkbox.
Var Ets2Folder
Var Ets2Note
Var Ets2Chosen
Var Ets2Box
Var AtsFolder
Var AtsNote
Var AtsChosen
Var AtsBox
Var PluginSummary
Var PluginFailed
; The uninstaller: 1 when the profiles go too, and the page's checkbox.
Var RemoveSettings
Var RemoveSettingsBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Setup installs Drovana ${VERSION}, the driving-time recorder for \
${ETS2} and ${ATS}, for your Windows user only: no administrator rights are needed.$\r$\n$\r$\n\
Your profiles (settings and accounts) are kept when you install over an earlier version.$\r$\n$\r$\n\
Click Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
Page custom GamesPage GamesPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\drovana.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--game ets2"
!define MUI_FINISHPAGE_RUN_TEXT "Start Drovana for ${ETS2}"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Put the two Drovana shortcuts on the desktop"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION DesktopShortcuts
!define MUI_FINISHPAGE_TEXT "Drovana is installed: the Start menu has it in its folder Drovana, \
one entry per game, each with its own profile.$\r$\n$\r$\n$PluginSummary"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.SettingsPage un.SettingsPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"


; ------------------------------------------------------------------ Drovana must not be running

!macro RefuseWhileRunning
    ${Do}
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX}") p .r0'
        ${If} $0 == 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        ${If} ${Silent}
            SetErrorLevel 2
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Drovana is running. Close it first \
(right click on its tray icon), then click Retry." IDRETRY retry
        SetErrorLevel 1
        Quit
        retry:
    ${Loop}
!macroend

; ------------------------------------------------------------------ finding the games

; Runs the setup's own drovana-plugin.exe (the program's search through Steam) on one game and
; leaves its folder and the page's note for it.
!macro FindGame ID NAME FOLDER NOTE
    nsExec::ExecToStack '"$PLUGINSDIR\drovana-plugin.exe" status --game ${ID}'
    Pop $0  ; exit status: 0 this version's plugin, 3 not (or an older one), 1 not found
    Pop $1  ; what it printed
    StrCpy ${FOLDER} ""
    ${StrStr} $2 $1 "${NAME}: "
    ${If} $0 != 1
    ${AndIf} $2 != ""
        StrLen $3 "${NAME}: "
        StrCpy $2 $2 "" $3
        Push $2
        Call FirstLine
        Pop ${FOLDER}
    ${EndIf}
    ${If} ${FOLDER} == ""
        ${StrRep} $2 $1 "drovana-plugin: " ""
        Push $2
        Call FirstLine
        Pop ${NOTE}
        StrCpy ${NOTE} "not found: ${NOTE}"
    ${Else}
        Push ${FOLDER}
        Call PluginsFolderWritable
        Pop $3
        ${StrStr} $2 $1 "drovana-telemetry.dll: version "
        ${If} $3 != "yes"
            StrCpy ${NOTE} "${FOLDER}$\r$\nThe plugins folder cannot be written: $3"
            StrCpy ${FOLDER} ""
        ${ElseIf} $0 == 0
            StrCpy ${NOTE} "${FOLDER}$\r$\nhas this version's plugin already."
        ${ElseIf} $2 != ""
            StrCpy ${NOTE} "${FOLDER}$\r$\nhas an earlier Drovana plugin: it is replaced."
        ${Else}
            StrCpy ${NOTE} "${FOLDER}"
        ${EndIf}
    ${EndIf}
!macroend

; The text on the stack up to its first line end.
Function FirstLine
    Exch $0
    Push $1
    Push $2
    StrCpy $1 0
    ${Do}
        StrCpy $2 $0 1 $1
        ${If} $2 == "$\r"
        ${OrIf} $2 == "$\n"
        ${OrIf} $2 == ""
            ${Break}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    StrCpy $0 $0 $1
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; "yes" when the game's bin\win_x64\plugins can be made and written, else what to do about it.
Function PluginsFolderWritable
    Exch $0
    Push $1
    ; The folder that has to be written: plugins, or bin\win_x64 to make it in.
    StrCpy $1 "$0\bin\win_x64\plugins"
    ${IfNot} ${FileExists} "$1\*.*"
        StrCpy $1 "$0\bin\win_x64"
    ${EndIf}
    ClearErrors
    FileOpen $0 "$1\drovana-setup-check.tmp" w
    ${If} ${Errors}
        StrCpy $0 "give your Windows user the right to write to $1 (or run setup as the \
folder's owner), then install the plugin with the Start menu's Drovana game plugin."
    ${Else}
        FileClose $0
        Delete "$1\drovana-setup-check.tmp"
        StrCpy $0 "yes"
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd

Function FindGames
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "${FILES}\drovana-plugin.exe"
    File "${FILES}\drovana-telemetry.dll"
    !insertmacro FindGame ets2 "${ETS2}" $Ets2Folder $Ets2Note
    !insertmacro FindGame ats "${ATS}" $AtsFolder $AtsNote
    ; A game found is ticked; /PLUGIN=no ticks none.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PLUGIN=" $1
    StrCpy $Ets2Chosen 1
    StrCpy $AtsChosen 1
    ${IfNot} ${Errors}
    ${AndIf} $1 == "no"
        StrCpy $Ets2Chosen 0
        StrCpy $AtsChosen 0
    ${EndIf}
FunctionEnd

; ------------------------------------------------------------------ the games page

!macro GameOnPage NAME FOLDER NOTE CHOSEN BOX Y NOTE_Y
    ${If} ${FOLDER} != ""
        ${NSD_CreateCheckbox} 0 ${Y} 100% 12u "Install the plugin into ${NAME}"
        Pop ${BOX}
        ${If} ${CHOSEN} == 1
            ${NSD_Check} ${BOX}
        ${EndIf}
    ${Else}
        ${NSD_CreateLabel} 0 ${Y} 100% 12u "${NAME}"
        Pop ${BOX}
        StrCpy ${BOX} ""
    ${EndIf}
    ${NSD_CreateLabel} 12u ${NOTE_Y} -12u 30u "${NOTE}"
    Pop $0
!macroend

Function GamesPage
    !insertmacro MUI_HEADER_TEXT "Game plugin" \
"Drovana reads the game through its telemetry plugin, in the game's folder."
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
    ${NSD_CreateLabel} 0 0 100% 30u "Setup looked for the games through Steam (the folder \
Steam has registered and all its libraries). Without the plugin in the game Drovana \
records nothing. At the game's next start it asks whether to allow the plugin: confirm it."
    Pop $0
    !insertmacro GameOnPage "${ETS2}" $Ets2Folder $Ets2Note $Ets2Chosen $Ets2Box 32u 45u
    !insertmacro GameOnPage "${ATS}" $AtsFolder $AtsNote $AtsChosen $AtsBox 78u 91u
    ${NSD_CreateLabel} 0 124u 100% 12u "Later, the Start menu's Drovana game plugin checks and \
installs it again."
    Pop $0
    nsDialogs::Show
FunctionEnd

Function GamesPageLeave
    ${If} $Ets2Box != ""
        ${NSD_GetState} $Ets2Box $Ets2Chosen
    ${EndIf}
    ${If} $AtsBox != ""
        ${NSD_GetState} $AtsBox $AtsChosen
    ${EndIf}
FunctionEnd

; ------------------------------------------------------------------ installing

Function .onInit
    !insertmacro RefuseWhileRunning
    Call FindGames
    StrCpy $PluginSummary ""
    StrCpy $PluginFailed 0
FunctionEnd

; Puts the plugin into one game when it is chosen or has an earlier one of ours.
!macro InstallPluginInto ID NAME FOLDER NOTE CHOSEN
    ${StrStr} $2 ${NOTE} "earlier Drovana plugin"
    ${If} ${FOLDER} != ""
    ${AndIf} ${CHOSEN} == 1
    ${OrIf} $2 != ""
        DetailPrint "The plugin into ${NAME}: ${FOLDER}"
        nsExec::ExecToStack '"$INSTDIR\drovana-plugin.exe" install --game ${ID}'
        Pop $0
        Pop $1
        DetailPrint "$1"
        ${If} $0 == 0
            StrCpy $PluginSummary "$PluginSummary${NAME} has the plugin.$\r$\n"
        ${Else}
            StrCpy $PluginFailed 1
            StrCpy $PluginSummary "$PluginSummary${NAME} did NOT get the plugin: see the \
details; the Start menu's Drovana game plugin tries again.$\r$\n"
            MessageBox MB_OK|MB_ICONEXCLAMATION "The plugin could not be put into ${NAME}:\
$\r$\n$\r$\n$1" /SD IDOK
        ${EndIf}
    ${EndIf}
!macroend

!macro Shortcut FOLDER NAME ARGUMENTS
    CreateShortcut "${FOLDER}\${NAME}.lnk" "$INSTDIR\drovana.exe" "${ARGUMENTS}" \
"$INSTDIR\drovana.exe" 0
!macroend

Function DesktopShortcuts
    SetOutPath "$INSTDIR"
    !insertmacro Shortcut "$DESKTOP" "Drovana (${ETS2})" "--game ets2"
    !insertmacro Shortcut "$DESKTOP" "Drovana (${ATS})" "--game ats"
FunctionEnd

Section "Drovana"
    SetOutPath "$INSTDIR"
    ; The voice packs are replaced as a whole: no file of an earlier pack stays behind.
    RMDir /r "$INSTDIR\voice-eu"
    RMDir /r "$INSTDIR\voice-usa"
    File "${FILES}\drovana.exe"
    File "${FILES}\drovana-web.dll"
    File "${FILES}\drovana-plugin.exe"
    File "${FILES}\drovana-telemetry.dll"
    File "${FILES}\drovana-sim.exe"
    File "${FILES}\README.txt"
    File "${FILES}\LICENSE.txt"
    File "${FILES}\user-guide.txt"
    File "${FILES}\try-it.cmd"
    File /r "${FILES}\voice-eu"
    File /r "${FILES}\voice-usa"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\drovana.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    !insertmacro InstallPluginInto ets2 "${ETS2}" $Ets2Folder $Ets2Note $Ets2Chosen
    !insertmacro InstallPluginInto ats "${ATS}" $AtsFolder $AtsNote $AtsChosen
    ; The Start menu last: once its entries are there, all else is in place.
    CreateDirectory "$SMPROGRAMS\Drovana"
    !insertmacro Shortcut "$SMPROGRAMS\Drovana" "Drovana (${ETS2})" "--game ets2"
    !insertmacro Shortcut "$SMPROGRAMS\Drovana" "Drovana (${ATS})" "--game ats"
    CreateShortcut "$SMPROGRAMS\Drovana\Drovana game plugin.lnk" "$INSTDIR\drovana-plugin.exe"
    CreateShortcut "$SMPROGRAMS\Drovana\Try Drovana without the game.lnk" "$INSTDIR\try-it.cmd"
    CreateShortcut "$SMPROGRAMS\Drovana\Drovana user guide.lnk" "$INSTDIR\user-guide.txt"
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOP" $1
    ${IfNot} ${Errors}
        Call DesktopShortcuts
    ${EndIf}

    ${If} $PluginSummary == ""
        StrCpy $PluginSummary "No game got the plugin now: the Start menu's Drovana game plugin \
installs it."
    ${EndIf}
    ${If} $PluginFailed == 1
        SetErrorLevel 3
    ${EndIf}
SectionEnd

; ------------------------------------------------------------------ uninstalling


Section "-un.Settings"
    ${If} $RemoveSettings == 1
        ; The profiles and the rescue copies of config.cfg.
        RMDir /r "$APPDATA\Drovana"
        RMDir /r "$LOCALAPPDATA\Drovana"
    ${EndIf}
SectionEnd

Section "-un.Drovana"
    ; Our plugin out of every game first: drovana-plugin removes only files with our mark.
    nsExec::ExecToStack '"$INSTDIR\drovana-plugin.exe" remove'
    Pop $0
    Pop $1
    DetailPrint "$1"
    Delete "$SMPROGRAMS\Drovana\Drovana (${ETS2}).lnk"
    Delete "$SMPROGRAMS\Drovana\Drovana (${ATS}).lnk"
    Delete "$SMPROGRAMS\Drovana\Drovana game plugin.lnk"
    Delete "$SMPROGRAMS\Drovana\Try Drovana without the game.lnk"
    Delete "$SMPROGRAMS\Drovana\Drovana user guide.lnk"
    RMDir "$SMPROGRAMS\Drovana"
    Delete "$DESKTOP\Drovana (${ETS2}).lnk"
    Delete "$DESKTOP\Drovana (${ATS}).lnk"
    RMDir /r "$INSTDIR\voice-eu"
    RMDir /r "$INSTDIR\voice-usa"
    Delete "$INSTDIR\drovana.exe"
    Delete "$INSTDIR\drovana-web.dll"
    Delete "$INSTDIR\drovana-plugin.exe"
    Delete "$INSTDIR\drovana-telemetry.dll"
    Delete "$INSTDIR\drovana-sim.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\user-guide.txt"
    Delete "$INSTDIR\try-it.cmd"
    Delete "$INSTDIR\uninstall.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    RMDir "$INSTDIR"  ; last: its end shows that the uninstall is done
SectionEnd

Function un.onInit
    !insertmacro RefuseWhileRunning
    StrCpy $RemoveSettings 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        StrCpy $RemoveSettings 1
    ${EndIf}
FunctionEnd

Function un.SettingsPage
    !insertmacro MUI_HEADER_TEXT "Your settings and accounts" \
        "Drovana's profiles can stay for a later install."
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
    ${NSD_CreateLabel} 0 0 100% 40u "The program, its Start-menu entries and Drovana's plugin in \
the games are removed. Your profiles stay: the settings and accounts of both games \
(config.cfg) and their voice files, in $APPDATA\Drovana."
    Pop $0
    ${NSD_CreateCheckbox} 0 48u 100% 12u "Remove my settings and accounts"
    Pop $RemoveSettingsBox
    ${If} $RemoveSettings == 1
        ${NSD_Check} $RemoveSettingsBox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function un.SettingsPageLeave
    ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

