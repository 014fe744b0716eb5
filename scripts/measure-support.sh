#!/usr/bin/env bash
# Sourced by the measure scripts ($repo, $build and $seconds set):
#
#   build_measured TARGET...      configures $build RelWithDebInfo with the benchmarks, builds them
#   start_measure_desktop [--tray]  $work, the pids array and the EXIT trap that ends the pids
#                                 and removes $work; Xvfb with openbox (and trayer) of its own, a
#                                 private XDG_RUNTIME_DIR, SDL's dummy audio
#   tasks_sum PID                 "cpu-ns switches" summed over the process's threads
#   rss_kb PID, calc FORMAT EXPRESSION
#   sample NAME PID [NAME PID]... samples the programs over the same $seconds
measure_support_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/xvfb.sh
source "$measure_support_dir/xvfb.sh"

build_measured() {
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDROVANA_BUILD_TESTS=OFF -DDROVANA_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" --target "$@" -j "${DROVANA_JOBS:-$(nproc)}" >/dev/null
}

start_measure_desktop() {
    work="$(mktemp -d)"
    pids=()
    trap end_measure_desktop EXIT
    start_xvfb 800x600x24 "$work/xvfb.log"
    pids+=("$xvfb_pid")
    export XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    if [ "${1:-}" = --tray ]; then
        trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel \
            --height 32 --SetDockType true --SetPartialStrut true >/dev/null 2>&1 &
        pids+=($!)
        sleep 1
    fi
}

end_measure_desktop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

tasks_sum() {  # pid: "cpu-ns switches" summed over the threads
    local task ns switches total_ns=0 total_switches=0
    for task in /proc/"$1"/task/*; do
        read -r ns _ <"$task/schedstat" || continue
        switches=$(awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }' "$task/status")
        total_ns=$((total_ns + ns))
        total_switches=$((total_switches + switches))
    done
    echo "$total_ns $total_switches"
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }  # format expression

# For each "name pid" pair: <name>_cpu (% of a core) and <name>_wake (per second). All programs
# are read before and after the one sleep, the figures worked out afterwards.
sample() {  # name pid [name pid]...
    local -a first=() last=() a0 a1
    local i
    for ((i = 2; i <= $#; i += 2)); do first+=("$(tasks_sum "${!i}")"); done
    sleep "$seconds"
    for ((i = 2; i <= $#; i += 2)); do last+=("$(tasks_sum "${!i}")"); done
    for ((i = 1; i <= $#; i += 2)); do
        read -r -a a0 <<<"${first[(i - 1) / 2]}"
        read -r -a a1 <<<"${last[(i - 1) / 2]}"
        printf -v "${!i}_cpu" '%s' "$(calc "%.4f" "100 * (${a1[0]} - ${a0[0]}) / ($seconds * 1e9)")"
        printf -v "${!i}_wake" '%s' "$(calc "%.2f" "(${a1[1]} - ${a0[1]}) / $seconds")"
    done
}
