#!/usr/bin/env bash
# Installs what is needed, builds Drovana and starts it in the data folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-deps.sh
cmake --preset dev -DDROVANA_BUILD_TESTS=OFF >/dev/null
cmake --build --preset dev -j "$(nproc)"
if [ ! -x build/dev/src/app/qt/drovana ]; then
    echo "The desktop program is not built yet: only the core and its tests exist so far." >&2
    exit 1
fi
data="${XDG_DATA_HOME:-$HOME/.local/share}/drovana"
mkdir -p "$data"
cd "$data"
exec "$repo/build/dev/src/app/qt/drovana"
