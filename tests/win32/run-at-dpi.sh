#!/bin/sh
# Runs a Windows test program in a Wine prefix of its own whose screen is at a set DPI. The
# prefix the tests run in stays as it is (other tests use it meanwhile): the new one has copies
# of its registry and shares its drives.
#   run-at-dpi.sh FOLDER DPI PROGRAM ARGUMENT...  output in FOLDER/DPI.out, exit code in FOLDER/DPI.rc
#   run-at-dpi.sh FOLDER stop                     ends the prefix's Wine and removes FOLDER
set -u
folder="$1"
mkdir -p "$folder"
# Wine's background processes outlive the command: they must not hold the caller's output.
exec </dev/null >>"$folder/wine.log" 2>&1
prefix="$folder/prefix"
if [ "$2" = stop ]; then
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k
    rm -rf "$folder"
    exit 0
fi
dpi="$2"
shift 2
if [ ! -d "$prefix" ]; then
    source="${WINEPREFIX:-$HOME/.wine}"
    mkdir "$prefix"
    cp -a "$source"/*.reg "$source"/.update-timestamp "$source"/dosdevices "$prefix"/
    ln -s "$source/drive_c" "$prefix/drive_c"
fi
export WINEPREFIX="$prefix"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
DROVANA_EXPECT_DPI="$dpi" wine "$@" >"$folder/$dpi.out" 2>&1
echo $? >"$folder/$dpi.rc"
