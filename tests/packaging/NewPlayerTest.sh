#!/usr/bin/env bash
# The .deb built from this tree, unpacked into a temporary root, used as a new player would: every
# command answers --help and --version and writes nothing; under a private Xvfb, in a fresh HOME
# with a fake Steam holding both games, the first start of each profile offers the plugin (yes
# for ATS, no for ETS2), each profile begins with its own limits and voice pack, drovana-plugin
# installs the rest with one command, a drive through the installed plugin (played by
# drovana-game-host) is booked, and the single data folder of the earlier version becomes the
# profile its limits tell, also when both menu entries are started at once.
# Usage: NewPlayerTest.sh BUILD_DIR
set -euo pipefail

build="$1"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/drovana package test.XXXXXX")  # a space on purpose
xvfb_pid=""
wm_pid=""
program_pid=""
game_pid=""
host_pid=""
cleanup() {
    for pid in "$program_pid" "$host_pid" "$game_pid" "$wm_pid" "$xvfb_pid"; do
        [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf -- "$tmp"
}
trap cleanup EXIT

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

echo "== package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAILED: expected one .deb" >&2; exit 1; }
deb="${debs[0]}"
dpkg-deb -f "$deb" Package Depends Recommends >"$tmp/control"
check "package name" contains "$tmp/control" "Package: drovana"
check "library dependencies found" contains "$tmp/control" "libqt6widgets6"
check "voice tools recommended" contains "$tmp/control" "Recommends: espeak-ng, sox"
check "the plugin offer's dialog and notices recommended" contains "$tmp/control" \
    "zenity | kdialog, libnotify-bin"
dpkg-deb -f "$deb" Description | tr -d '\n' | tr -s ' ' >"$tmp/description"
check "the description says to run drovana-plugin remove before removing" contains \
    "$tmp/description" "Before removing this package, run drovana-plugin remove"
dpkg-deb -e "$deb" "$tmp/control-files"
check "no maintainer script that could touch the users' homes" \
    test -z "$(cd "$tmp/control-files" && ls preinst postinst prerm postrm 2>/dev/null)"

root="$tmp/root"
dpkg -x "$deb" "$root"
commands=(usr/games/drovana usr/games/drovana-plugin usr/games/drovana-sim usr/games/drovana-voice
    usr/lib/drovana/drovana)
for command in "${commands[@]}"; do
    check "$command is executable" test -x "$root/$command"
done
check "the sound player's helper is executable" test -x "$root/usr/lib/drovana/drovana-sound"
plugin="$root/usr/lib/drovana/plugins/libdrovana-telemetry.so"
dll="$root/usr/lib/drovana/plugins/drovana-telemetry.dll"
check "the plugins are in lib/drovana/plugins" test -s "$plugin" -a -s "$dll"
for page in drovana drovana-plugin; do
    zcat "$root/usr/share/man/man6/$page.6.gz" | tr -d '\n' >"$tmp/$page.6"
    check "man page $page says to run drovana-plugin remove first" grep -q \
        'drovana-plugin.*remove.*first\|first.*drovana-plugin.*remove\|Run it before you uninstall' "$tmp/$page.6"
done
for game in ets2 ats; do
    desktop="$root/usr/share/applications/drovana-$game.desktop"
    check "desktop entry of $game starts its profile" contains "$desktop" "Exec=drovana --game $game"
    check "desktop entry of $game is valid" desktop-file-validate "$desktop"
done
for size in 16 24 32 48 64 128 256; do
    check "${size}px icon" test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/drovana.png"
done
check "scalable icon" test -s "$root/usr/share/icons/hicolor/scalable/apps/drovana.svg"
check "menu name for ETS2" contains "$root/usr/share/applications/drovana-ets2.desktop" \
    "Name=Drovana (Euro Truck Simulator 2)"
check "menu name for ATS" contains "$root/usr/share/applications/drovana-ats.desktop" \
    "Name=Drovana (American Truck Simulator)"

echo "== --help and --version write nothing and show no window"
quiet="$tmp/quiet"
mkdir -p "$quiet/home"
for command in "${commands[@]}"; do
    for option in --help --version; do
        status=0
        (cd "$quiet" && env -u DISPLAY -u XDG_RUNTIME_DIR -u XDG_DATA_HOME HOME="$quiet/home" \
            "$root/$command" "$option" >"$tmp/answer" 2>"$tmp/answer-err") || status=$?
        check "$command $option answers" test "$status" -eq 0 -a -s "$tmp/answer"
    done
    check "$command --version names 1.7-style version" grep -qE '[0-9]+\.[0-9]+\.[0-9]+$' "$tmp/answer"
done
check "nothing written by --help and --version" test -z "$(find "$quiet" -mindepth 1 ! -path "$quiet/home")"

echo "== desktop"
# -noreset: without it the server resets when its last client leaves, and a start at that
# moment cannot connect.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "FAILED: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$tmp/display")"
HOME="$tmp" openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
export SDL_AUDIODRIVER=dummy
# In a sanitizer build: libdbus, loaded by Qt, keeps one buffer past exit.
echo "leak:libdbus-1.so" >"$tmp/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions='$tmp/lsan.supp'"
unset XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS

# The desktop's yes/no dialog: a zenity that notes its call and gives the answer in $answer_file.
fakebin="$tmp/fake bin"
mkdir -p "$fakebin"
answer_file="$tmp/answer-of-dialog"
cat >"$fakebin/zenity" <<EOF
#!/bin/sh
echo "\$*" >>'$tmp/dialog.log'
exit "\$(cat '$answer_file')"
EOF
chmod +x "$fakebin/zenity"
touch "$tmp/dialog.log"
dialogs() { grep -c -- --question "$tmp/dialog.log" || true; }

# A fresh HOME with Steam: ETS2 in Steam's folder, ATS in a second library.
home="$tmp/player/home dir"
steam="$home/.local/share/Steam"
library="$tmp/player/Steam Library \xc3\xbc"
library=$(printf '%b' "$library")
ets2="$steam/steamapps/common/Euro Truck Simulator 2"
ats="$library/steamapps/common/American Truck Simulator"
mkdir -p "$ets2/bin/linux_x64" "$ats/bin/linux_x64"
: >"$ets2/bin/linux_x64/eurotrucks2"
: >"$ats/bin/linux_x64/amtrucks"
printf '"libraryfolders"\r\n{\r\n\t"0"\r\n\t{\r\n\t\t"path"\t\t"%s"\r\n\t}\r\n\t"1"\r\n\t{\r\n\t\t"path"\t\t"%s"\r\n\t}\r\n}\r\n' \
    "$steam" "$library" >"$steam/steamapps/libraryfolders.vdf"
printf '"AppState"\n{\n\t"appid"\t"227300"\n\t"installdir"\t"Euro Truck Simulator 2"\n}\n' \
    >"$steam/steamapps/appmanifest_227300.acf"
printf '"AppState"\n{\n\t"appid"\t"270880"\n\t"installdir"\t"American Truck Simulator"\n}\n' \
    >"$library/steamapps/appmanifest_270880.acf"
profiles="$home/.local/share/drovana"

# start_drovana LOG [ARGUMENT]...: the launcher as the menu starts it (no terminal), HOME=$home,
# with the settings in launch_env (VAR=value) on top.
launch_env=()
start_drovana() {
    log="$tmp/$1.log"
    shift
    mkdir -p "$tmp/run"
    chmod 700 "$tmp/run"
    env HOME="$home" XDG_RUNTIME_DIR="$tmp/run" PATH="$fakebin:$root/usr/games:$PATH" \
        "${launch_env[@]}" "$root/usr/games/drovana" "$@" </dev/null >"$log" 2>&1 &
    program_pid=$!
}

window_appears() {
    for _ in $(seq 150); do
        xdotool search --name "Drovana for ETS2/ATS" >/dev/null 2>&1 && return 0
        if ! kill -0 "$program_pid" 2>/dev/null; then
            local status=0
            wait "$program_pid" || status=$?
            echo "the program ended before its window appeared, exit status $status" >>"$log"
            return 1
        fi
        sleep 0.2
    done
    return 1
}

# The launcher replaces itself with Drovana, so the started process is the program.
runs_in() { [ "$(readlink "/proc/$program_pid/cwd")" = "$(cd "$1" && pwd -P)" ]; }
# The profile's game is handed on, so that the program counts only that game's windows.
counts_game() { tr '\0' ' ' <"/proc/$program_pid/cmdline" | grep -q -- " --game $1 "; }

stop_drovana() {
    kill -TERM "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ]
}

same_file() { cmp -s "$1" "$2"; }
record_is() { [ "$(cat "$1/.voice-pack" 2>/dev/null)" = "$2" ]; }

echo "-- ATS, first start: the plugin offered and installed on yes, USA limits, mph pack"
echo 0 >"$answer_file"
start_drovana ats-first --game ats
check "window appears" window_appears
check "program runs in the ats profile" runs_in "$profiles/ats"
check "program counts only ATS windows" counts_game ats
check "the dialog asked" test "$(dialogs)" -eq 1
check "the plugin is in ATS" same_file "$plugin" "$ats/bin/linux_x64/plugins/libdrovana-telemetry.so"
check "the Windows plugin too" same_file "$dll" "$ats/bin/win_x64/plugins/drovana-telemetry.dll"
check "ETS2 untouched" test ! -e "$ets2/bin/linux_x64/plugins"
check "mph pack" record_is "$profiles/ats" usa
check "USA break reminder" test -s "$profiles/ats/sound_driving_480.wav"
check "no EU break reminder" test ! -e "$profiles/ats/sound_driving_270.wav"
check "program saved config.cfg on SIGTERM" stop_drovana
check "USA limits" contains "$profiles/ats/config.cfg" "max_driving_time=840"

echo "-- ETS2, first start: the plugin offered, no, nothing installed; EU limits, km/h pack"
echo 1 >"$answer_file"
start_drovana ets2-first --game ets2
check "window appears" window_appears
check "program runs in the ets2 profile" runs_in "$profiles/ets2"
check "program counts only ETS2 windows" counts_game ets2
check "the dialog asked" test "$(dialogs)" -eq 2
check "nothing installed without a yes" test ! -e "$ets2/bin/linux_x64/plugins"
check "km/h pack" record_is "$profiles/ets2" eu
check "EU break reminder" test -s "$profiles/ets2/sound_driving_270.wav"
check "program ended on SIGTERM" stop_drovana
check "EU limits" contains "$profiles/ets2/config.cfg" "max_driving_time=540"

echo "-- ETS2 again: no second offer; then one command installs the plugin"
start_drovana ets2-second
check "window appears" window_appears
check "no second offer" test "$(dialogs)" -eq 2
check "program ended on SIGTERM" stop_drovana
check "drovana-plugin install" env HOME="$home" "$root/usr/games/drovana-plugin" install
check "the plugin is in ETS2" same_file "$plugin" "$ets2/bin/linux_x64/plugins/libdrovana-telemetry.so"
check "the Windows plugin too" same_file "$dll" "$ets2/bin/win_x64/plugins/drovana-telemetry.dll"
check "drovana-plugin status: both games have it" \
    env HOME="$home" "$root/usr/games/drovana-plugin" status

echo "-- a drive through the installed plugin is booked in the ets2 profile"
xmessage -title "Euro Truck Simulator 2" -geometry 500x300+0+0 "game" &
game_pid=$!
{
    echo start
    echo "speed 80"
    echo "limit 60"  # announced, and the speed warning sounds
    for minute in $(seq 600 620); do
        echo "clock $minute"
        echo "run 0.5"
    done
    echo "run 3"
} >"$tmp/drive.txt"
start_drovana ets2-drive
check "window appears" window_appears
xdotool search --sync --name "^Euro Truck Simulator 2$" windowactivate >/dev/null 2>&1 || true
"$build/tools/gamehost/drovana-game-host" --script "$tmp/drive.txt" \
    "$ets2/bin/linux_x64/plugins/libdrovana-telemetry.so" >"$tmp/host.log" 2>&1 &
host_pid=$!
# Each sound of the drive plays in a drovana-sound process of the program's.
sound_samples=0
while kill -0 "$host_pid" 2>/dev/null; do
    if pgrep -P "$program_pid" -x drovana-sound >/dev/null; then
        sound_samples=$((sound_samples + 1))
    fi
    sleep 0.05
done
host_status=0
wait "$host_pid" || host_status=$?
host_pid=""
check "the game host played the drive" test "$host_status" -eq 0
check "the drive's sounds played through the installed helper" test "$sound_samples" -gt 0
check "program saved config.cfg on SIGTERM" stop_drovana
# 20 game minutes at 80 km/h; the first ticks may see the clock a minute or two late.
driven() { tr -d '\r' <"$1" | awk -F= '$1 == "tacho_driving_time" && $2 >= 17 && $2 <= 20 { ok = 1 } END { exit !ok }'; }
check "driving booked" driven "$profiles/ets2/config.cfg"

echo "-- after an upgrade, both menu entries at once: the earlier single folder, with the USA"
echo "   limits, becomes the ats profile, moved once, and both start"
home="$tmp/upgrade/home"
profiles="$home/.local/share/drovana"
mkdir -p "$profiles"
printf 'max_driving_time=840\r\nmax_twoweek_driving_time=7200\r\nmax_week_driving_time=3600\r\n' \
    >"$profiles/config.cfg"
printf 'sleeping_time=600\r\nsleeping_week_time=2040\r\ntacho_week_driving_time=77\r\n' \
    >>"$profiles/config.cfg"
echo "made" >"$profiles/.voice-pack-made"
echo "RIFF" >"$profiles/sound_tacho_5.wav"
start_drovana upgrade-ets2 --game ets2
ets2_pid=$program_pid
start_drovana upgrade-ats --game ats
ats_pid=$program_pid
shown_by() {  # pid: a window of that program is on the screen
    local log="$tmp/upgrade-$2.log"
    for _ in $(seq 300); do
        xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1 && return 0
        kill -0 "$1" 2>/dev/null || { echo "ended before its window appeared" >>"$log"; return 1; }
        sleep 0.2
    done
    return 1
}
check "the ETS2 entry's window appears" shown_by "$ets2_pid" ets2
check "the ATS entry's window appears" shown_by "$ats_pid" ats
program_pid=$ats_pid
check "the ATS program runs in the ats profile" runs_in "$profiles/ats"
check "every file moved" test -e "$profiles/ats/.voice-pack-made" -a -e "$profiles/ats/sound_tacho_5.wav"
check "no file left in the old folder" test ! -e "$profiles/config.cfg" -a ! -e "$profiles/sound_tacho_5.wav"
check "the ATS program saved config.cfg on SIGTERM" stop_drovana
program_pid=$ets2_pid
check "the ETS2 program ended on SIGTERM" stop_drovana
check "the accounts kept in the ats profile" contains "$profiles/ats/config.cfg" "tacho_week_driving_time=77"
check "the ets2 profile began with the EU limits" contains "$profiles/ets2/config.cfg" "max_driving_time=540"
cat "$tmp/upgrade-ets2.log" "$tmp/upgrade-ats.log" >"$tmp/upgrade-told.txt"
check "the player was told where the accounts went, once" \
    test "$(grep -cF "are now in its ATS profile, $profiles/ats" "$tmp/upgrade-told.txt")" -eq 1

checks_end "$tmp"/*.log
