#!/usr/bin/env bash
# The Windows stage: cross-builds the win64 preset with MinGW-w64 and runs its whole test suite
# under Wine, in a fresh Wine prefix, on a private Xvfb with a PulseAudio null sink.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-win-deps.sh

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
make_wine_scratch drovana-win
use_wine_prefix

jobs="${DROVANA_JOBS:-$(nproc)}"  # a shared machine may want fewer

echo "== windows build"
cmake --preset win64
cmake --build --preset win64 -j "$jobs"

echo "== windows test environment"
start_wine_display 1280x1024x24
if start_null_sink "$scratch/pulse.log"; then
    export DROVANA_EXPECT_AUDIO=1
else
    echo "PulseAudio did not start: the sound timing tests will be skipped" >&2
    cat "$scratch/pulse.log" >&2 || true
fi
start_wine_prefix

echo "== windows tests"
"${fixed_layout[@]}" ctest --preset win64 -j "$(( jobs < 4 ? jobs : 4 ))"
