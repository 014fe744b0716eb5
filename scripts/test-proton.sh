#!/usr/bin/env bash
# The Windows plugin under Wine beside Drovana for Linux, as a Proton game runs: the "proton"
# tests of the dev build, with the win64 build's programs (scripts/test.sh and
# scripts/test-windows.sh build both), in a fresh Wine prefix. The end-to-end test runs twice:
# without and with WINEESYNC/WINEFSYNC, each with a wineserver started under those settings.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
make_wine_scratch drovana-proton
use_wine_prefix
export DROVANA_WIN64_BUILD="$repo/build/win64"
export DROVANA_PROTON_TESTS=1  # skipped in the other runs of the suite
# The tests show their windows on displays of their own.
start_wine_display 640x480x24

echo "== proton: the Linux game link from the Windows plugin under Wine"
start_wine_prefix
"${fixed_layout[@]}" ctest --preset dev -L proton --output-on-failure
wineserver -k >/dev/null 2>&1 || true

echo "== proton: the same game under WINEESYNC=1 WINEFSYNC=1"
export WINEESYNC=1 WINEFSYNC=1
start_wine_prefix
"${fixed_layout[@]}" ctest --preset dev -L proton -R ProtonE2E --output-on-failure
