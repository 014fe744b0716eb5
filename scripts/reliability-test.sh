#!/usr/bin/env bash
# Builds and runs cases of the reliability tests (tests/reliability) with settings of their own,
# against the dev build, or with --asan the AddressSanitizer build (LeakSanitizer checks every
# close). DROVANA_BUILD_DIR names an already configured build tree to use instead of the preset's.
#
#   bash scripts/reliability-test.sh [--asan] GTEST-FILTER [NAME=VALUE ...]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
preset=dev
if [ "${1:-}" = "--asan" ]; then
    preset=asan
    shift
fi
filter="$1"
shift

build="${DROVANA_BUILD_DIR:-}"
if [ -z "$build" ]; then
    (cd "$repo" && cmake --preset "$preset" >/dev/null)
    build="$repo/build/$preset"
fi
cmake --build "$build" --target reliability_e2e_tests drovana -j "${DROVANA_JOBS:-4}" >/dev/null
if [ "$preset" = asan ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$repo/tests/lsan-suppressions.txt"
fi
env "$@" "$build/tests/reliability/reliability_e2e_tests" --gtest_filter="$filter"
