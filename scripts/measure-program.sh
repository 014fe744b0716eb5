#!/usr/bin/env bash
# Measures the real program under a private Xvfb with openbox: cold start to window shown, idle
# CPU with no game window, CPU while counting beside drovana-sim, resident memory, and the
# latency from holding the hotkey to the first game line. Figures only come from /proc and the
# clock; nothing here is a pass/fail test.
#
#   bash scripts/measure-program.sh [build-dir] [seconds]   (defaults: build/app, 60)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$repo/build/app}")"
seconds="${2:-60}"
program="$build/src/app/qt/drovana"
sim="$build/tools/sim/drovana-sim"
if [ ! -x "$program" ] || [ ! -x "$sim" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDROVANA_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target drovana drovana-sim -j "${DROVANA_JOBS:-$(nproc)}" >/dev/null
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=scripts/xvfb.sh
source "$repo/scripts/xvfb.sh"
start_xvfb 800x600x24 "$work/xvfb.log"
pids+=("$xvfb_pid")
export XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_RUNTIME_DIR" "$work/data" && chmod 700 "$XDG_RUNTIME_DIR"
HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
clock_ticks=$(getconf CLK_TCK)
cpu_percent() {  # pid seconds: share of one core used over that time
    local before after
    before=$(cpu_ticks "$1")
    sleep "$2"
    after=$(cpu_ticks "$1")
    awk -v d="$((after - before))" -v hz="$clock_ticks" -v s="$2" 'BEGIN { printf "%.3f", 100 * d / hz / s }'
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

start_program() {  # sets pid
    (cd "$work/data" && exec "$program") >/dev/null 2>>"$work/program.log" &
    pid=$!
}
window_shown() { xdotool search --onlyvisible --name '^Drovana for ETS2/ATS$' >/dev/null 2>&1; }
wait_for() {  # seconds command...: polls the command until it succeeds
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || { echo "measure: timed out waiting for $*" >&2; cat "$work/program.log" >&2; exit 1; }
        sleep 0.005
    done
}
lines_after() { [ "$(grep -c 'line:' "$work/sim.log" || true)" -gt "$1" ]; }

echo "== cold start to window shown (5 starts)"
for run in 1 2 3 4 5; do
    t0=$(now_ms)
    start_program
    wait_for 20 window_shown
    t1=$(now_ms)
    echo "start $run: $((t1 - t0)) ms"
    kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
done

start_program
pids+=("$pid")
wait_for 20 window_shown
sleep 2
echo "== idle, no game window, ${seconds} s: $(cpu_percent "$pid" "$seconds") % of a core"
echo "resident memory idle: $(rss_kb "$pid") kB"

"$sim" --replace --window --active 1 --clock 5000 --speed 80 --rate 2 --stay >"$work/sim.log" 2>&1 &
pids+=($!)
sleep 3
echo "== counting beside drovana-sim, ${seconds} s: $(cpu_percent "$pid" "$seconds") % of a core"
echo "resident memory counting: $(rss_kb "$pid") kB (peak $(hwm_kb "$pid") kB)"

echo "== hotkey to the first game line (5 presses)"
for press in 1 2 3 4 5; do
    before=$(grep -c 'line:' "$work/sim.log" || true)
    t0=$(now_ms)
    xdotool keydown F12
    wait_for 20 lines_after "$before"
    t1=$(now_ms)
    xdotool keyup F12
    echo "press $press: $((t1 - t0)) ms"
    sleep 3
done
