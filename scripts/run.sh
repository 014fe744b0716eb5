#!/usr/bin/env bash
# Installs what is needed, builds Drovana and starts it in its data folder
# ($XDG_DATA_HOME/drovana, by default ~/.local/share/drovana), making the voice pack there on the
# first start.
#
#   bash scripts/run.sh          start Drovana beside the game
#   bash scripts/run.sh --demo   no game needed: a scripted drive with drovana-sim beside
#                                Drovana, in a folder, game link and display of its own (a
#                                window on your desktop when Xephyr can open one); prints the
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

# The demo: its own folder, game link and display (scripts/demo.sh says how).
exec bash "$repo/scripts/demo.sh" "$program" "$sim" "$repo/build/demo"
