#!/usr/bin/env bash
# The demo behind `run.sh --demo`: Drovana beside drovana-sim on a scripted drive, kept away from
# the player's own Drovana, game and desktop:
#   - its own folder (accounts, voice files, runtime folder, HOME), never the player's;
#   - a game link no other process can see: a private /dev/shm in a mount namespace of its own
#     (through an unprivileged user namespace when not root);
#   - a display of its own: Xephyr, a window on the player's desktop to watch, or else Xvfb; keys
#     and the screenshot go to that display only.
# Where no private /dev/shm can be had, it refuses while another Drovana or a game link is there.
#
# Usage: demo.sh PROGRAM SIMULATOR FOLDER
# DROVANA_DEMO_ISOLATION=off skips the private /dev/shm (as on a system that allows none).
set -euo pipefail
readonly name="run.sh --demo"
repo="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 3 ] || { echo "usage: demo.sh PROGRAM SIMULATOR FOLDER" >&2; exit 2; }
program="$(readlink -f -- "$1")"
sim="$(readlink -f -- "$2")"
demo="$3"
readonly game_link=(/dev/shm/SCSTelemetryExample /dev/shm/SCSTelemetryLogInput
    /dev/shm/sem.SCSMemoryComplete /dev/shm/sem.SCSMemoryReady)

say() { echo "$name: $*" >&2; }

# Step 1: a private /dev/shm. The script runs itself again inside new namespaces.
if [ "${DROVANA_DEMO_PRIVATE_SHM:-}" = "" ]; then
    why=""
    if [ "${DROVANA_DEMO_ISOLATION:-}" = "off" ]; then
        why="DROVANA_DEMO_ISOLATION=off"
    elif ! command -v unshare >/dev/null; then
        why="unshare (util-linux) is missing"
    elif [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
        DROVANA_DEMO_PRIVATE_SHM=mount exec unshare --mount --propagation private -- \
            bash "$0" "$@"
    elif unshare --user --map-root-user --mount true 2>/dev/null; then
        DROVANA_DEMO_PRIVATE_SHM=user exec unshare --user --map-root-user --mount \
            --propagation private -- bash "$0" "$@"
    else
        why="this system allows no unprivileged user namespace ($(unshare --user --map-root-user \
            true 2>&1 | head -n 1))"
    fi
    present=()
    for object in "${game_link[@]}"; do
        [ -e "$object" ] && present+=("$object")
    done
    others="$(pgrep -x drovana | tr '\n' ' ' || true)"
    if [ ${#present[@]} -gt 0 ] || [ -n "$others" ]; then
        say "cannot give the demo a game link of its own: $why."
        [ ${#present[@]} -eq 0 ] || say "A game link is there (${present[*]}): a game or drovana-sim runs."
        [ -z "$others" ] || say "Drovana runs (process $others)."
        say "The demo's drive would reach them, so it does not start. Close them and try again."
        exit 1
    fi
    say "no game link of its own ($why), but no other Drovana or game link is there either."
else
    mount -t tmpfs -o mode=1777,size=16m drovana-demo /dev/shm
    say "the demo's game link is private (a /dev/shm of its own; ${DROVANA_DEMO_PRIVATE_SHM} namespace)."
fi

# Step 2: its own folder and environment. The player's sound server stays reachable.
player_runtime="${XDG_RUNTIME_DIR:-}"
player_xauthority="${XAUTHORITY:-${HOME:-}/.Xauthority}"
player_display="${DISPLAY:-}"
mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"
rm -rf "$demo/data" "$demo/home" "$demo/runtime"
mkdir -p "$demo/data" "$demo/voice" "$demo/home" "$demo/runtime"
chmod 700 "$demo/runtime"
if [ ! -e "$demo/voice/.voice-pack-made" ]; then
    "$repo/tools/voice/drovana-voice" --pack eu "$demo/voice" >&2 &&
        touch "$demo/voice/.voice-pack-made" ||
        say "the voice pack could not be made; the demo stays silent."
fi
cp "$demo/voice"/*.wav "$demo/data/" 2>/dev/null || true
printf 'tacho_driving_time=470\r\ntacho_week_driving_time=1500\r\ntacho_twoweek_driving_time=3000\r\n' \
    >"$demo/data/config.cfg"
if [ -n "$player_runtime" ] && [ -S "$player_runtime/pulse/native" ] && [ -z "${PULSE_SERVER:-}" ]; then
    export PULSE_SERVER="unix:$player_runtime/pulse/native"
fi
export HOME="$demo/home" XDG_RUNTIME_DIR="$demo/runtime"
export XDG_CONFIG_HOME="$demo/home/.config" XDG_CACHE_HOME="$demo/home/.cache"
export XDG_DATA_HOME="$demo/home/.local/share" XDG_STATE_HOME="$demo/home/.local/state"
unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY  # no tray icon or notice on the player's desktop

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Step 3: a display of its own.
start_server() {  # server-and-arguments...
    rm -f "$demo/display"
    # -noreset: a client that connects while the last one leaves would meet a server reset.
    "$@" -displayfd 3 -nolisten tcp -noreset 3>"$demo/display" >"$demo/xserver.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -s "$demo/display" ] && return 0
        kill -0 "${pids[-1]}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
if [ -n "$player_display" ] && command -v Xephyr >/dev/null &&
    DISPLAY="$player_display" XAUTHORITY="$player_xauthority" xdpyinfo >/dev/null 2>&1 &&
    DISPLAY="$player_display" XAUTHORITY="$player_xauthority" \
        start_server Xephyr -screen 800x600 -title "Drovana demo" -no-host-grab; then
    say "the demo runs in the window \"Drovana demo\" (a display of its own)."
elif start_server Xvfb -screen 0 800x600x24; then
    say "the demo runs on a display of its own (Xvfb); the screenshot shows it."
else
    say "no X server could be started: $(cat "$demo/xserver.log")"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$demo/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel \
    --height 32 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 2

# Step 4: the drive.
(cd "$demo/data" && exec "$program") &
drovana=$!
pids+=("$drovana")
sleep 2
"$sim" --window --script "$repo/tools/sim/demo.sim" --stay &
pids+=($!)
sleep 37

say "holding F12 for a status report"
xdotool search --name "^Euro Truck Simulator 2$" windowactivate --sync >/dev/null 2>&1 || true
xdotool keydown F12 && sleep 1 && xdotool keyup F12
# The report speaks the time left; Drovana repaints once the voice has ended.
sleep 10

xdotool search --name "^Euro Truck Simulator 2$" windowminimize >/dev/null 2>&1 || true
xdotool search --name "^Drovana for ETS2/ATS$" windowactivate --sync >/dev/null 2>&1 || true
sleep 2
import -window root "$demo/screenshot.png"
kill -TERM "$drovana"
wait "$drovana" || true
say "screenshot: $demo/screenshot.png; Drovana's files: $demo/data"
