#!/usr/bin/env bash
# Sourced by the scripts that run Wine in a fresh prefix ($WINEPREFIX set, display running).

# "${fixed_layout[@]}" CMD...: runs CMD, and every program it starts, without address-space
# randomization. This Wine has no preloader to claim its fixed addresses before the kernel puts
# the loader's heap at a random place up to 1 GiB above the loader (0x7d000000); when that heap
# covers the shared user data page at 0x7ffe0000, about once in 4,000 to 8,000 starts, the start
# exits 1 without a word (with WINEDEBUG=err+all: "failed to map the shared user data").
# Without randomization the heap starts right after the loader, far below that page.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout=(setarch "$(uname -m)" -R)
else
    echo "setarch -R is refused here: about one Wine start in 4,000 to 8,000 may fail" >&2
    fixed_layout=()
fi

# start_wine_prefix: starts Wine's background processes before the first program; otherwise
# each program started meanwhile waits for them, and a persistent wineserver without wineboot
# makes ctest hang. A program that crashes ends at once with its exception code: Wine's debugger
# would wait for a click in its crash window, and without that window it sometimes reports the
# crashed program as ended with 0.
start_wine_prefix() {
    "${fixed_layout[@]}" wineserver -p </dev/null >/dev/null 2>&1
    "${fixed_layout[@]}" wine wineboot </dev/null >/dev/null 2>&1
    "${fixed_layout[@]}" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d '' /f </dev/null >/dev/null 2>&1
}
