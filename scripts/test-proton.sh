#!/usr/bin/env bash
# The Windows plugin under Wine beside Drovana for Linux, as a Proton game runs: the "proton"
# tests of the dev build, with the win64 build's programs (scripts/test.sh and
# scripts/test-windows.sh build both), in a fresh Wine prefix. The end-to-end test runs twice:
# without and with WINEESYNC/WINEFSYNC, each with a wineserver started under those settings.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

scratch="$(mktemp -d /tmp/drovana-proton.XXXXXX)"
xvfb_pid=""
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR="$scratch/runtime"
export DROVANA_WIN64_BUILD="$repo/build/win64"
export DROVANA_PROTON_TESTS=1  # skipped in the other runs of the suite
mkdir -p "$WINEPREFIX" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
# Wine's desktop process picks the display driver for every program of the prefix: started
# without a display, no program gets windows. The tests show theirs on displays of their own.
# shellcheck source=scripts/xvfb.sh
source "$repo/scripts/xvfb.sh"
start_xvfb 640x480x24 "$scratch/xvfb.log"

echo "== proton: the Linux game link from the Windows plugin under Wine"
start_wine_prefix
"${fixed_layout[@]}" ctest --preset dev -L proton --output-on-failure
wineserver -k >/dev/null 2>&1 || true

echo "== proton: the same game under WINEESYNC=1 WINEFSYNC=1"
export WINEESYNC=1 WINEFSYNC=1
start_wine_prefix
"${fixed_layout[@]}" ctest --preset dev -L proton -R ProtonE2E --output-on-failure
