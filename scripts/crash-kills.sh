#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments, most of them inside a save, and checks
# config.cfg after every kill: whole, in its form, never older than the newest save seen.
#
#   bash scripts/crash-kills.sh [--asan] [kills]   (default 1000)
set -euo pipefail
asan=()
if [ "${1:-}" = "--asan" ]; then
    asan=(--asan)
    shift
fi
exec bash "$(dirname "$0")/reliability-test.sh" "${asan[@]}" 'CrashKillTest.*' \
    DROVANA_CRASH_KILLS="${1:-1000}"
