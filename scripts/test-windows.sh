#!/usr/bin/env bash
# The Windows stage: cross-builds the win64 preset with MinGW-w64 and runs its whole test suite
# under Wine, in a fresh Wine prefix, on a private Xvfb with a PulseAudio null sink.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-win-deps.sh

scratch="$(mktemp -d /tmp/drovana-win.XXXXXX)"
pids=()
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do
        kill "$pid" >/dev/null 2>&1 || true
    done
    wait >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$WINEPREFIX" "$XDG_RUNTIME_DIR/pulse"
chmod 700 "$XDG_RUNTIME_DIR"

jobs="${DROVANA_JOBS:-$(nproc)}"  # a shared machine may want fewer

echo "== windows build"
cmake --preset win64
cmake --build --preset win64 -j "$jobs"

echo "== windows test environment"
# shellcheck source=scripts/xvfb.sh
source "$repo/scripts/xvfb.sh"
start_xvfb 1280x1024x24 "$scratch/xvfb.log"
pids+=("$xvfb_pid")

# shellcheck source=null-sink.sh
source scripts/null-sink.sh
if start_null_sink "$scratch/pulse.log"; then
    export DROVANA_EXPECT_AUDIO=1
else
    echo "PulseAudio did not start: the sound timing tests will be skipped" >&2
    cat "$scratch/pulse.log" >&2 || true
fi

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
start_wine_prefix

echo "== windows tests"
"${fixed_layout[@]}" ctest --preset win64 -j "$(( jobs < 4 ? jobs : 4 ))"
