@echo off
rem Drovana without the game: drovana-sim plays the game's side beside a Drovana of its own, in
rem the folder "%TEMP%\Drovana demo", so that your own profiles and accounts are not touched.
setlocal
set "here=%~dp0"
set "demo=%TEMP%\Drovana demo"

rem A Drovana of yours that runs would count the demo's drive into your accounts.
tasklist /nh /fi "imagename eq drovana.exe" | find "drovana.exe" >nul
if not errorlevel 1 goto running

if exist "%demo%" rmdir /s /q "%demo%"
mkdir "%demo%"
if not exist "%demo%\" exit /b 1
copy /y "%here%voice-eu\*.wav" "%demo%" >nul
echo The demo runs in "%demo%". Bring the window "Euro Truck Simulator 2" to the front:
echo Drovana counts while it is in front. Type commands here (drovana-sim --help lists them;
echo quit ends).
start "Drovana demo" /d "%demo%" "%here%drovana.exe"
"%here%drovana-sim.exe" --window --active 1 --clock 5000 --speed 80 --limit 80 --rate 2 %*
exit /b

:running
echo Drovana is running. Close it first (right click on its tray icon), then try again:
echo the demo's drive would otherwise be counted into your own accounts.
pause
exit /b 1
