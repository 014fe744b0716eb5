#!/usr/bin/env bash
# Installs what is needed, builds the dev preset and runs the whole test suite. DROVANA_JOBS
# limits the parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
preset="${1:-dev}"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "${DROVANA_JOBS:-$(nproc)}"
# The end-to-end tests drive real windows and timings: they run after the rest, one at a time,
# on an otherwise quiet machine.
ctest --preset "$preset" -j "${DROVANA_JOBS:-$(nproc)}" -LE e2e
ctest --preset "$preset" -L e2e
