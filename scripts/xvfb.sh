#!/usr/bin/env bash
# Sourced by the scripts: start_xvfb SCREEN LOG starts Xvfb on a display number it picks itself
# (-displayfd: no probing for a free number, which two runs can do at the same moment), exports
# DISPLAY and sets xvfb_pid. -noreset: without it the server resets when its last client
# leaves, and a client connecting at that moment is refused.
start_xvfb() {
    local screen="$1" log="$2" number_file
    number_file="$(mktemp)"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$number_file" 2>"$log" &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        rm -f "$number_file"
        echo "Xvfb did not start:" >&2
        cat "$log" >&2 || true
        return 1
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    export DISPLAY
    rm -f "$number_file"
}
