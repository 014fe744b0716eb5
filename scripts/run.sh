#!/usr/bin/env bash
# Installs what is needed, builds Drovana and starts it in its data folder
# ($XDG_DATA_HOME/drovana, by default ~/.local/share/drovana), making the voice pack there on the
# first start.
#
#   bash scripts/run.sh          start Drovana beside the game
#   bash scripts/run.sh --demo   no game needed: a scripted drive with drovana-sim beside
#                                Drovana, under your display or else under Xvfb; prints the
#                                lines that reach the game and leaves a screenshot
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
mode="${1:-run}"

if [ "$mode" = "--demo" ]; then
    bash scripts/install-deps.sh --demo
else
    bash scripts/install-deps.sh
fi
build="$repo/build/app"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDROVANA_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target drovana drovana-sim -j "${DROVANA_JOBS:-$(nproc)}"
program="$build/src/app/qt/drovana"
sim="$build/tools/sim/drovana-sim"

make_voice_pack() {  # folder
    if [ ! -e "$1/.voice-pack-made" ]; then
        "$repo/tools/voice/drovana-voice" --pack eu "$1" >&2 && touch "$1/.voice-pack-made" ||
            echo "run.sh: the voice pack could not be made; Drovana plays default tones." >&2
    fi
}

if [ "$mode" != "--demo" ]; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/drovana"
    mkdir -p "$data"
    make_voice_pack "$data"
    cd "$data"
    exec "$program"
fi

# The demo runs in a folder of its own, so it never touches a player's accounts.
demo="$repo/build/demo"
rm -rf "$demo/data"
mkdir -p "$demo/data" "$demo/voice"
make_voice_pack "$demo/voice"
cp "$demo/voice"/*.wav "$demo/data/" 2>/dev/null || true
printf 'tacho_driving_time=470\r\ntacho_week_driving_time=1500\r\ntacho_twoweek_driving_time=3000\r\n' \
    >"$demo/data/config.cfg"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    # shellcheck source=scripts/xvfb.sh
    source "$repo/scripts/xvfb.sh"
    start_xvfb 800x600x24 /dev/null
    pids+=("$xvfb_pid")
    HOME="$demo" openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel \
        --height 32 --SetDockType true >/dev/null 2>&1 &
    pids+=($!)
    echo "run.sh: no display, so the demo runs under Xvfb on $DISPLAY" >&2
    sleep 2
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$demo/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

(cd "$demo/data" && exec "$program") &
drovana=$!
pids+=("$drovana")
sleep 2

"$sim" --replace --window --script "$repo/tools/sim/demo.sim" --stay &
sim_pid=$!
pids+=("$sim_pid")
sleep 37

echo "run.sh: holding F12 for a status report" >&2
xdotool keydown F12 && sleep 1 && xdotool keyup F12
# The report speaks the time left; Drovana repaints once the voice has ended.
sleep 10

xdotool search --name "^Euro Truck Simulator 2$" windowminimize >/dev/null 2>&1 || true
xdotool search --name "^Drovana for ETS2/ATS$" windowactivate --sync >/dev/null 2>&1 || true
sleep 2
import -window root "$demo/screenshot.png"
kill -TERM "$drovana"
wait "$drovana" || true
echo "run.sh: screenshot: $demo/screenshot.png; Drovana's files: $demo/data" >&2
