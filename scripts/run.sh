#!/usr/bin/env bash
# Installs what is needed, builds Drovana and starts it through the launcher, as the menu does:
# in the profile of one game ($XDG_DATA_HOME/drovana/ets2 or .../ats, by default below
# ~/.local/share), making its voice pack there on the first start.
#
#   bash scripts/run.sh [--game ets2|ats]   start Drovana beside the game (default: ets2)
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

if [ "$mode" != "--demo" ]; then
    # The build tree's launcher, with the window program just built; the voice pack generator
    # lies beside it.
    DROVANA_PROGRAM="$program" exec "$build/packaging/launcher/drovana" "$@"
fi

# The demo: its own folder, game link and display (scripts/demo.sh says how).
exec bash "$repo/scripts/demo.sh" "$program" "$sim" "$repo/build/demo"
