#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy, warnings as errors) on the core's sources, in parallel, with the
# compile commands of a configured build (default: the dev preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "tidy.sh: no $build/compile_commands.json; configure first (cmake --preset dev)" >&2
    exit 2
fi
# The core: everything under src/ but the platform adapters and the toolkit views.
# GCC-only warning flags from the build's options are unknown to clang: not a finding.
run-clang-tidy -p "$build" -quiet -j "${DROVANA_JOBS:-$(nproc)}" \
    -extra-arg=-Wno-unknown-warning-option \
    '/src/(?!platform/(linux|win32|http)/|app/(qt|win32)/)'
