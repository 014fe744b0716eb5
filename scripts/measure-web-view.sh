#!/usr/bin/env bash
# Measures what the page for a second screen costs the running program, built RelWithDebInfo,
# on a private Xvfb with openbox, and prints the table of docs/performance.md: CPU time and
# wake-ups (/proc/PID/task/*/schedstat, context switches) with no game window, the page off and
# on without a client; then, counting beside drovana-sim, with the page on and 4 clients that
# follow it as the page does (a request for the figures every 500 ms): CPU, wake-ups and
# resident memory at the start and the end of the run. The tick's own work with the page off and
# on is bench/WebViewBench.cpp. Figures only; the budgets are compared, never enforced.
#
#   bash scripts/measure-web-view.sh [build-dir] [seconds]   (build/app, 60)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$repo/build/app}")"
seconds="${2:-60}"
program="$build/src/app/qt/drovana"
sim="$build/tools/sim/drovana-sim"
token=00112233445566778899aabbccddeeff
port=8377

# shellcheck source=scripts/measure-support.sh
source "$repo/scripts/measure-support.sh"
build_measured drovana drovana-sim
start_measure_desktop
mkdir -p "$work/off" "$work/on"
printf 'web_view=1\r\nweb_view_port=%s\r\nweb_view_token=%s\r\n' "$port" "$token" \
    >"$work/on/config.cfg"

# --- no game window: the page off and on, side by side, no client ---------------------------
(cd "$work/off" && exec "$program") >/dev/null 2>&1 &
off_pid=$!
pids+=("$off_pid")
(cd "$work/on" && exec "$program") >/dev/null 2>&1 &
on_pid=$!
pids+=("$on_pid")
sleep 5
curl -sf -o /dev/null "http://127.0.0.1:$port/status.json?token=$token" ||
    { echo "measure-web-view.sh: the page does not answer" >&2; exit 1; }
sample off "$off_pid" on "$on_pid"
kill "$off_pid"

# --- counting, with 4 clients following the page --------------------------------------------
"$sim" --replace --window --active 1 --clock 10440 --speed 80 --rate 2 --stay \
    >"$work/sim.log" 2>&1 &
pids+=($!)
sleep 3
follow() {
    while true; do
        curl -s -o /dev/null -m 3 "http://127.0.0.1:$port/status.json?token=$token" || true
        sleep 0.5
    done
}
for _ in 1 2 3 4; do
    follow &
    pids+=($!)
done
sleep 5
rss_start=$(rss_kb "$on_pid")
sample clients "$on_pid"
rss_end=$(rss_kb "$on_pid")
threads=$(ls /proc/"$on_pid"/task | wc -l)

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), $seconds s per sample, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| What | CPU | Wake-ups | Budget |"
echo "|---|---|---|---|"
echo "| No game window, page off | ${off_cpu} % | ${off_wake} /s | |"
echo "| No game window, page on, no client | ${on_cpu} % | ${on_wake} /s | at most 1 /s more than off: $(calc "%.2f" "$on_wake - $off_wake") |"
echo "| Counting, page on, 4 clients following | ${clients_cpu} % | ${clients_wake} /s | |"
echo
echo "Resident memory with 4 clients following: $(calc "%.1f" "$rss_start / 1024") MB at the start, $(calc "%.1f" "$rss_end / 1024") MB after $seconds s; $threads threads."
