#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs under Wine, each in a fresh prefix of its own:
#
#   make_wine_scratch NAME     $scratch (a new /tmp/NAME.XXXXXX), the pids array and the EXIT
#                              trap that ends the prefix's wineserver and the pids and removes
#                              $scratch
#   use_wine_prefix            exports WINEPREFIX ($scratch/prefix), WINEDEBUG, WINEDLLOVERRIDES
#                              and a private XDG_RUNTIME_DIR ($scratch/runtime)
#   start_wine_display SCREEN  Xvfb on a display number it picks itself, exported as DISPLAY
#   start_null_sink LOG        PulseAudio with a null sink (scripts/null-sink.sh)
#   start_wine_prefix          Wine's background processes, before the first program
#   "${fixed_layout[@]}" CMD   CMD without address-space randomization
wine_env_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$wine_env_dir/xvfb.sh"
# shellcheck source=scripts/null-sink.sh
source "$wine_env_dir/null-sink.sh"

make_wine_scratch() {
    scratch="$(mktemp -d "/tmp/$1.XXXXXX")"
    pids=()
    trap end_wine_scratch EXIT
}

end_wine_scratch() {
    WINEPREFIX="$scratch/prefix" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$scratch/prefix" wineserver -w >/dev/null 2>&1 || true
    for pid in "${pids[@]}"; do
        kill "$pid" >/dev/null 2>&1 || true
    done
    wait >/dev/null 2>&1 || true
    rm -rf "$scratch"
}

use_wine_prefix() {
    export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export XDG_RUNTIME_DIR="$scratch/runtime"
    mkdir -p "$WINEPREFIX" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Wine's desktop process picks the display driver for every program of the prefix: started
# without a display, no program gets windows.
start_wine_display() {
    local status=0
    start_xvfb "$1" "$scratch/xvfb.log" || status=$?
    pids+=("$xvfb_pid")
    return "$status"
}

# This Wine has no preloader to claim its fixed addresses before the kernel puts the loader's
# heap at a random place up to 1 GiB above the loader (0x7d000000); when that heap covers the
# shared user data page at 0x7ffe0000, about once in 4,000 to 8,000 starts, the start exits 1
# without a word (with WINEDEBUG=err+all: "failed to map the shared user data"). Without
# randomization the heap starts right after the loader, far below that page. Every program that
# CMD starts inherits it.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout=(setarch "$(uname -m)" -R)
else
    echo "setarch -R is refused here: about one Wine start in 4,000 to 8,000 may fail" >&2
    fixed_layout=()
fi

# Otherwise each program started meanwhile waits for the background processes, and a
# persistent wineserver without wineboot makes ctest hang. A program that crashes ends at once
# with its exception code: Wine's debugger would wait for a click in its crash window, and
# without that window it sometimes reports the crashed program as ended with 0.
start_wine_prefix() {
    "${fixed_layout[@]}" wineserver -p </dev/null >/dev/null 2>&1
    "${fixed_layout[@]}" wine wineboot </dev/null >/dev/null 2>&1
    "${fixed_layout[@]}" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d '' /f </dev/null >/dev/null 2>&1
}
