#!/usr/bin/env bash
# Sourced: start_null_sink LOG starts a PulseAudio server with a null sink ("nullsink") on a socket
# in $XDG_RUNTIME_DIR, appends its process to the caller's pids array, exports PULSE_SERVER and
# returns nonzero when the socket does not appear within five seconds.
start_null_sink() {
    local socket="$XDG_RUNTIME_DIR/pulse/native"
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink sink_name=nullsink" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        -L module-always-sink >"$1" 2>&1 &
    pids+=($!)
    export PULSE_SERVER="unix:$socket"
    for _ in $(seq 50); do
        [ -S "$socket" ] && return 0
        sleep 0.1
    done
    return 1
}
