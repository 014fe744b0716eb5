#!/usr/bin/env bash
# The accelerated fortnight: the real program beside drovana-sim under a private Xvfb, its
# accounts checked against the test's own booking model, its resident memory sampled; then a
# hundred alerts in a row, with resident memory after the last against that after the first.
#
#   bash scripts/soak.sh [--asan] [game-days]   (default 14)
set -euo pipefail
asan=()
if [ "${1:-}" = "--asan" ]; then
    asan=(--asan)
    shift
fi
exec bash "$(dirname "$0")/reliability-test.sh" "${asan[@]}" 'SoakTest.*:SoakAlertsTest.*' \
    DROVANA_SOAK_DAYS="${1:-14}"
