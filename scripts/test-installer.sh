#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix with a fake Steam (the registry's SteamPath,
# two libraries, the second on drive D:, Euro Truck Simulator 2 in it, American Truck Simulator in
# Steam's own folder):
#   - the previous build, then this one, installed with /S over it: the program's files, the
#     Start-menu entries with their targets and arguments, the Apps & features entry, our plugin
#     in both games (replacing the previous build's), the profiles kept byte for byte;
#   - each entry's target started: %APPDATA%\Drovana\ets2 with the EU voice pack, ...\ats with the
#     USA one (below a user folder whose name is outside the ANSI code page), and a drive played
#     by drovana-game-host.exe through the installed plugin booked in the ets2 profile;
#   - uninstall /S: program, shortcuts, entry and our plugin files gone, the profiles kept;
#     /REMOVESETTINGS takes them too; a game that cannot take the plugin makes setup end with 3;
#   - the pages once by hand (keys sent with xdotool), a screenshot of each in SHOTS.
# test-installer.sh SETUP PREVIOUS_SETUP GAME_HOST SHOTS
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
setup="$1" previous="$2" game_host="$3" shots="$4"

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
make_wine_scratch drovana-setup
fail() {
    [ -d "$shots" ] && import -window root "$shots/failed.png" 2>/dev/null || true
    echo "test-installer.sh: $*" >&2
    exit 1
}
step() { echo "== installer: $*"; }

use_wine_prefix
export HOME="$scratch/home"
mkdir -p "$HOME"
start_wine_display 1024x768x24
start_wine_prefix
wine_run() { "${fixed_layout[@]}" wine "$@" </dev/null; }
# Starts a program in the background (its process id in $started): a subshell of its own without
# the exit trap, which a kill would otherwise run there, in the middle of the test.
in_background() {
    (
        trap - EXIT
        exec "${fixed_layout[@]}" "$@" </dev/null
    ) &
    started=$!
    pids+=("$started")
}
unix_path() { "${fixed_layout[@]}" winepath -u "$1" 2>/dev/null </dev/null; }

user_folder="$(unix_path 'C:\users\'"$(whoami)")"
roaming="$user_folder/AppData/Roaming"
program="$user_folder/AppData/Local/Programs/Drovana"
menu="$roaming/Microsoft/Windows/Start Menu/Programs/Drovana"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drovana'
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'

step "a fake Steam: libraries in its own folder and on D:"
steam="$WINEPREFIX/drive_c/Program Files (x86)/Steam"
mkdir -p "$scratch/drive-d" "$steam/steamapps"
ln -s "$scratch/drive-d" "$WINEPREFIX/dosdevices/d:"
library="$scratch/drive-d/SteamLibrary"
ets2="$library/steamapps/common/Euro Truck Simulator 2"
ats="$steam/steamapps/common/American Truck Simulator"
mkdir -p "$ets2/bin/win_x64" "$ats/bin/win_x64/plugins"
: >"$ets2/bin/win_x64/eurotrucks2.exe"
: >"$ats/bin/win_x64/amtrucks.exe"
echo "another plugin" >"$ats/bin/win_x64/plugins/other.dll"
printf '"AppState"\r\n{\r\n\t"installdir"\t\t"Euro Truck Simulator 2"\r\n}\r\n' \
    >"$library/steamapps/appmanifest_227300.acf"
printf '"AppState"\r\n{\r\n\t"installdir"\t\t"American Truck Simulator"\r\n}\r\n' \
    >"$steam/steamapps/appmanifest_270880.acf"
printf '"libraryfolders"\r\n{\r\n\t"0"\r\n\t{\r\n\t\t"path"\t\t"C:\\\\Program Files (x86)\\\\Steam"\r\n\t}\r\n\t"1"\r\n\t{\r\n\t\t"path"\t\t"D:\\\\SteamLibrary"\r\n\t}\r\n}\r\n' \
    >"$steam/steamapps/libraryfolders.vdf"
wine_run reg add 'HKCU\Software\Valve\Steam' /v SteamPath /t REG_SZ \
    /d 'c:/program files (x86)/steam' /f >/dev/null

# The target, arguments and working folder of a .lnk file (the Shell Link format), one a line.
shortcut() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & 0x1:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x2:  # HasLinkInfo: LocalBasePath
    size, header, _, _, base = struct.unpack_from("<5I", data, at)
    target = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
    at += size
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                  (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, at)[0]
        width = 2 if flags & 0x80 else 1
        raw = data[at + 2:at + 2 + count * width]
        strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1")
        at += 2 + count * width
print(target)
print(strings.get("arguments", ""))
print(strings.get("folder", ""))
PY
}

# A listing of a folder's files with their checksums.
fingerprint() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# Starts drovana.exe as the Start-menu entry GAME does; returns when its window is there.
start_entry() {
    local game_name="$1" target arguments
    { read -r target; read -r arguments; } < <(shortcut "$menu/Drovana ($game_name).lnk")
    in_background wine "$target" $arguments >>"$scratch/drovana.log" 2>&1
    drovana_pid=$started
    for _ in $(seq 100); do
        xdotool search --name '^Drovana for ETS2/ATS$' >/dev/null 2>&1 && return 0
        sleep 0.3
    done
    fail "drovana.exe ($game_name) showed no window: $(cat "$scratch/drovana.log")"
}

# Closes drovana.exe as its close box does (save, then backup) and waits for its end.
close_drovana() {
    wine_run taskkill /im drovana.exe >/dev/null 2>&1 || true
    for _ in $(seq 100); do
        kill -0 "$drovana_pid" 2>/dev/null || return 0
        sleep 0.2
    done
    fail "drovana.exe did not end when closed"
}

# A game of ours: a console titled as the game, in front, with drovana-game-host.exe playing a
# drive through the plugin installed in Euro Truck Simulator 2, until the ets2 profile has
# booked more than $booked minutes; $booked is then what it has booked.
drive() {
    local profile="$roaming/Drovana/ets2" minute
    {
        echo start
        echo 'limit 90'
        echo 'speed 80'
        for minute in $(seq 600 700); do echo "clock $minute"; echo 'run 1'; done
    } >"$scratch/drive.txt"
    printf '@title Euro Truck Simulator 2\r\n"%s" --script "%s" "%s" > "%s" 2>&1\r\n' \
        "$("${fixed_layout[@]}" winepath -w "$game_host" </dev/null 2>/dev/null)" \
        "$("${fixed_layout[@]}" winepath -w "$scratch/drive.txt" </dev/null 2>/dev/null)" \
        'D:\SteamLibrary\steamapps\common\Euro Truck Simulator 2\bin\win_x64\plugins\drovana-telemetry.dll' \
        "$("${fixed_layout[@]}" winepath -w "$scratch/host.log" </dev/null 2>/dev/null)" \
        >"$scratch/drive.cmd"
    in_background wine wineconsole cmd /c "$("${fixed_layout[@]}" winepath -w \
        "$scratch/drive.cmd" </dev/null 2>/dev/null)" >/dev/null 2>&1
    local console=$started
    local window=""
    for _ in $(seq 240); do
        [ -n "$window" ] ||
            window="$(xdotool search --name '^Euro Truck Simulator 2$' 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null || true
        minute="$(sed -n 's/^tacho_driving_time=\([0-9]*\).*/\1/p' "$profile/config.cfg" 2>/dev/null ||
            true)"
        [ "${minute:-0}" -gt "$booked" ] && break
        sleep 0.5
    done
    kill "$console" 2>/dev/null || true
    wine_run taskkill /f /im drovana-game-host.exe >/dev/null 2>&1 || true
    [ "${minute:-0}" -gt "$booked" ] ||
        fail "the drive was not booked in the ets2 profile: $(cat "$scratch/host.log" 2>/dev/null)"
    booked="$minute"
}

expect_pack() {  # profile pack: every file of the installed pack, the same bytes
    local profile="$1" pack="$program/$2" file
    for file in "$pack"/*.wav; do
        cmp -s "$file" "$profile/${file##*/}" || fail "$profile lacks ${file##*/} of $2"
    done
}

wait_for_file() {  # path [gone]
    for _ in $(seq 300); do
        if { [ -e "$1" ] && [ -z "${2:-}" ]; } || { [ ! -e "$1" ] && [ -n "${2:-}" ]; }; then
            sleep 1  # the next page's drawing
            return 0
        fi
        sleep 0.2
    done
    fail "$1 did not ${2:-appear}: $(ls -la "$(dirname "$1")" 2>&1)"
}

wait_for_uninstall() {  # the uninstaller runs from a copy of itself: wait for its work
    for _ in $(seq 150); do
        [ ! -e "$program" ] && return 0
        sleep 0.2
    done
    fail "the uninstaller left $program"
}

step "the previous build, /S"
wine_run "$previous" /S || fail "the previous build's setup failed with $?"
grep -q 'drovana-telemetry-version: 0\.' "$ets2/bin/win_x64/plugins/drovana-telemetry.dll" ||
    fail "the previous build put no plugin of its own into Euro Truck Simulator 2"

step "its ets2 entry, and a drive through the installed plugin"
start_entry "Euro Truck Simulator 2"
expect_pack "$roaming/Drovana/ets2" voice-eu
booked=0
drive
close_drovana
[ -e "$roaming/Drovana/ets2/config.cfg.bak" ] || fail "closing drovana.exe wrote no backup"
before="$(fingerprint "$roaming/Drovana")"

step "this build over it, /S"
wine_run "$setup" /S || fail "setup /S failed"
installed="$(find "$program" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')"
[ "$installed" = "LICENSE.txt README.txt drovana-plugin.exe drovana-sim.exe drovana-telemetry.dll \
drovana-web.dll drovana.exe try-it.cmd uninstall.exe user-guide.txt " ] ||
    fail "the program's folder holds: $installed"
[ "$(fingerprint "$roaming/Drovana")" = "$before" ] || fail "the upgrade changed the profiles"
for game in "$ets2" "$ats"; do
    cmp -s "$program/drovana-telemetry.dll" "$game/bin/win_x64/plugins/drovana-telemetry.dll" ||
        fail "$game has not this build's plugin"
done
for entry in "Euro Truck Simulator 2:--game ets2" "American Truck Simulator:--game ats"; do
    mapfile -t link < <(shortcut "$menu/Drovana (${entry%%:*}).lnk")
    [ "$(unix_path "${link[0]}")" = "$program/drovana.exe" ] && [ "${link[1]}" = "${entry#*:}" ] ||
        fail "the entry ${entry%%:*} starts '${link[0]}' '${link[1]}'"
done
query="$(wine_run reg query "$uninstall_key")"
version="${setup##*/drovana-}"
for value in 'DisplayName    REG_SZ    Drovana' "DisplayVersion    REG_SZ    ${version%-setup.exe}" \
    'Publisher    REG_SZ    The Drovana developers' 'UninstallString' 'DisplayIcon' 'EstimatedSize'; do
    grep -qF "$value" <<<"$query" || fail "the uninstall entry lacks $value: $query"
done

step "the ats entry, below a user folder outside the ANSI code page"
wine_run reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ \
    /d 'C:\users\Пётр Иванов\AppData\Roaming' /f >/dev/null
start_entry "American Truck Simulator"
close_drovana
wine_run reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Roaming' \
    /f >/dev/null
cyrillic="$WINEPREFIX/drive_c/users/Пётр Иванов/AppData/Roaming/Drovana/ats"
expect_pack "$cyrillic" voice-usa
grep -q '^max_driving_time=840' "$cyrillic/config.cfg" ||
    fail "the ats profile did not begin with the USA limits: $(cat "$cyrillic/config.cfg")"

step "the ets2 entry again, a drive through this build's plugin"
start_entry "Euro Truck Simulator 2"
drive
close_drovana
kept="$(fingerprint "$roaming/Drovana")"

step "uninstall /S"
wine_run "$program/uninstall.exe" /S
wait_for_uninstall
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu folder"
! wine_run reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry stays"
for game in "$ets2" "$ats"; do
    [ ! -e "$game/bin/win_x64/plugins/drovana-telemetry.dll" ] || fail "our plugin stays in $game"
done
[ -e "$ats/bin/win_x64/plugins/other.dll" ] || fail "the uninstaller removed another plugin"
[ "$(fingerprint "$roaming/Drovana")" = "$kept" ] || fail "the uninstaller changed the profiles"

step "a game that cannot take the plugin: setup /S ends with 3"
rmdir "$ets2/bin/win_x64/plugins"  # left empty by the uninstall
: >"$ets2/bin/win_x64/plugins"     # a file where the plugins folder belongs
status=0
wine_run "$setup" /S || status=$?
[ "$status" -eq 3 ] || fail "setup /S with a game that cannot take the plugin ended with $status"
cmp -s "$program/drovana-telemetry.dll" "$ats/bin/win_x64/plugins/drovana-telemetry.dll" ||
    fail "the other game did not get the plugin"
rm "$ets2/bin/win_x64/plugins"
wine_run "$program/uninstall.exe" /S
wait_for_uninstall

step "setup and uninstall /S /REMOVESETTINGS"
wine_run "$setup" /S /PLUGIN=no || fail "setup /S /PLUGIN=no failed"
[ ! -e "$ets2/bin/win_x64/plugins/drovana-telemetry.dll" ] || fail "/PLUGIN=no installed it"
wine_run "$program/uninstall.exe" /S /REMOVESETTINGS
wait_for_uninstall
[ ! -e "$roaming/Drovana" ] || fail "/REMOVESETTINGS kept the profiles"

step "the pages by hand, screenshots in $shots"
rm -rf "$shots"
mkdir -p "$shots"
in_background openbox --sm-disable >/dev/null 2>&1
# Waits for a window of this title, lets it draw, takes the screen as NAME.png and presses KEYS.
page() {
    local title="$1" name="$2" window=""
    shift 2
    for _ in $(seq 100); do
        window="$(xdotool search --name "$title" 2>/dev/null | tail -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window '$title' for the page $name"
    sleep 1.5
    import -window root "$shots/$name.png"
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.8
    done
}
in_background wine "$setup" >/dev/null 2>&1
setup_pid=$started
page 'Drovana .* Setup' 1-welcome Return
page 'Drovana .* Setup' 2-folder Return
page 'Drovana .* Setup' 3-games Return
wait_for_file "$menu/Drovana user guide.lnk"  # made last
page 'Drovana .* Setup' 4-finished Return
for _ in $(seq 300); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$setup_pid" 2>/dev/null; then
    import -window root "$shots/setup-stuck.png"
    fail "setup did not end after its last page (see $shots/setup-stuck.png)"
fi
wait "$setup_pid" || fail "setup ended with $?"
[ -e "$ets2/bin/win_x64/plugins/drovana-telemetry.dll" ] || fail "the pages installed no plugin"
in_background wine "$program/uninstall.exe" >/dev/null 2>&1
page 'Drovana Uninstall' 5-uninstall Return
page 'Drovana Uninstall' 6-uninstall-choice Return
wait_for_file "$program" gone
page 'Drovana Uninstall' 7-uninstalled Return
wait_for_uninstall
echo "test-installer.sh: ${setup##*/} passes ($(stat -c %s "$setup") bytes); pages in $shots"
