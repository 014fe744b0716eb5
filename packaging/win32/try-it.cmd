@echo off
rem Drovana without the game: drovana-sim plays the game's side beside a Drovana of its own, in
rem the folder "%TEMP%\Drovana demo", so that your own profiles and accounts are not touched.
rem Close your own Drovana first: while it runs, it would count the demo's drive too.
setlocal
set "here=%~dp0"
set "demo=%TEMP%\Drovana demo"
if exist "%demo%" rmdir /s /q "%demo%"
mkdir "%demo%"
if not exist "%demo%\" exit /b 1
copy /y "%here%voice-eu\*.wav" "%demo%" >nul
echo The demo runs in "%demo%". Close your own Drovana first: while it runs, it would
echo count the demo's drive too. Bring the window "Euro Truck Simulator 2" to the front:
echo Drovana counts while it is in front. Type commands here (drovana-sim --help lists them;
echo quit ends).
rem Drovana keeps config.cfg in the folder it starts in.
cd /d "%demo%"
start "Drovana demo" "%here%drovana.exe"
rem The game's window then comes up in front of Drovana's.
ping -n 3 127.0.0.1 >nul
"%here%drovana-sim.exe" --window --active 1 --clock 5000 --speed 80 --limit 80 --rate 2 %*
