#!/usr/bin/env bash
# Measures the real program beside the minimal Qt 6 Widgets program of bench/startup, both built
# RelWithDebInfo with the same flags, on a private Xvfb with openbox and a tray, and prints the
# table of docs/performance.md: start to window viewable and to its first paint (from X events)
# and the CPU time used by viewable, CPU time (/proc/PID/task/*/schedstat) and wake-ups (context
# switches) with no game window and while counting beside drovana-sim, beside the floor of a
# counting tick (bench/startup/TickFloor.cpp) in the same run, resident memory before and after
# sounds, shared libraries mapped, the sound helper's memory while a sound plays and the time from
# a play to its output being open (bench/SoundStartBench.cpp), the start in a folder of 10,000
# sound files, the save's file part beside its floor (bench/FilesBench.cpp), the hotkey's
# latency, and the sizes of the Linux plugin and of the Windows programs (built when MinGW-w64 is
# there). Figures only; the budgets are compared, never enforced.
#
#   bash scripts/measure-program.sh [build-dir] [seconds] [starts]   (build/app, 60, 11)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$repo/build/app}")"
seconds="${2:-60}"
starts="${3:-11}"
bench="$build/startup"
program="$build/src/app/qt/drovana"
sim="$build/tools/sim/drovana-sim"
minimal="$bench/minimal-qt"
minimal_timer="$bench/minimal-qt-timer"
tick_floor="$bench/tick-floor"
startwatch="$bench/startwatch"
main_title='Drovana for ETS2/ATS'
minimal_title='Minimal Qt program'

# shellcheck source=scripts/measure-support.sh
source "$repo/scripts/measure-support.sh"
build_measured drovana drovana-sim sound_start_bench files_bench
cmake -S "$repo/bench/startup" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$bench" -j "${DROVANA_JOBS:-$(nproc)}" >/dev/null

load_at_start="$(cut -d' ' -f1-3 /proc/loadavg)"
started_at="$(date -u '+%Y-%m-%d %H:%M UTC')"

# --- a private desktop: Xvfb, openbox, a tray ---------------------------------------------
start_measure_desktop --tray
mkdir -p "$work/data" "$work/minimal"

# --- the program's folder: alerts for the counting minutes and the status report's chime -----
le() {  # value bytes: little-endian bytes
    local value=$1 i
    for ((i = 0; i < $2; i++)); do
        printf "\\x$(printf %02x $((value & 255)))"
        value=$((value >> 8))
    done
}
silent_wav() {  # file milliseconds: 16-bit mono at 22050 Hz, as the voice files are
    local bytes=$((22050 * $2 / 1000 * 2))
    { printf RIFF; le $((36 + bytes)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2
      le 22050 4; le 44100 4; le 2 2; le 16 2; printf data; le "$bytes" 4
      head -c "$bytes" /dev/zero; } >"$1"
}
mkdir -p "$work/empty" "$work/many"
for ((i = 0; i < 10000; i++)); do : >"$work/many/sound_voice_$i.wav"; done
for minutes in $(seq 400 10 540); do silent_wav "$work/data/sound_tacho_$minutes.wav" 1500; done
for minutes in $(seq 10 10 150); do silent_wav "$work/data/sound_driving_$minutes.wav" 1500; done
silent_wav "$work/data/sound_info.wav" 800
silent_wav "$work/data/sound_time_remains.wav" 1200

# --- helpers ----------------------------------------------------------------------------------
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# While the program runs: each sound helper's peak resident memory (VmHWM), its libraries and
# the CPU time its threads have used, read as late in its life as the sampling catches it: a
# line "pid kB libraries cpu-ns" per helper and sample.
watch_helpers() {  # output-file
    local helper hwm libs cpu
    while kill -0 "$main_pid" 2>/dev/null; do
        for helper in $(pgrep -P "$main_pid" -x drovana-sound); do
            hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$helper/status" 2>/dev/null) || continue
            libs=$(libraries "$helper" 2>/dev/null) || continue
            cpu=$(tasks_sum "$helper" 2>/dev/null | cut -d' ' -f1) || continue
            [ -n "$hwm" ] && [ -n "$cpu" ] && echo "$helper $hwm $libs $cpu"
        done
        sleep 0.02
    done >>"$1"
}
libraries() { awk '$6 ~ /\.so/ { print $6 }' "/proc/$1/maps" | sort -u | wc -l; }
# Samples the five programs over the same `seconds`: <prefix>_cpu (% of a core) and
# <prefix>_wake (per second) for the program, <prefix>_m_cpu and <prefix>_m_wake for the minimal
# one, <prefix>_t_... for the minimal one with the timer, <prefix>_f_... for the tick floor,
# <prefix>_s_... for the tick floor that also saves.
sample_all() {  # prefix
    sample "$1" "$main_pid" "${1}_m" "$minimal_pid" "${1}_t" "$timer_pid" "${1}_f" "$floor_pid" \
        "${1}_s" "$saving_floor_pid"
}
ratio() { calc "%.2f" "$1 / $2"; }
verdict() { calc "%s" "($1 <= $2) ? \"within\" : \"OVER\""; }

# --- starts, interleaved --------------------------------------------------------------------
: >"$work/main.ms"
: >"$work/minimal.ms"
: >"$work/empty.ms"
: >"$work/many.ms"
for ((run = 1; run <= starts; run++)); do
    (cd "$work/data" && "$startwatch" "$main_title" "$program") >>"$work/main.ms"
    (cd "$work/minimal" && "$startwatch" "$minimal_title" "$minimal") >>"$work/minimal.ms"
    (cd "$work/empty" && "$startwatch" "$main_title" "$program") >>"$work/empty.ms"
    (cd "$work/many" && "$startwatch" "$main_title" "$program") >>"$work/many.ms"
done
start_empty=$(cut -d' ' -f1 "$work/empty.ms" | median)
start_many=$(cut -d' ' -f1 "$work/many.ms" | median)
start_main=$(cut -d' ' -f1 "$work/main.ms" | median)
start_minimal=$(cut -d' ' -f1 "$work/minimal.ms" | median)
start_cpu_main=$(cut -d' ' -f2 "$work/main.ms" | median)
start_cpu_minimal=$(cut -d' ' -f2 "$work/minimal.ms" | median)
painted_main=$(cut -d' ' -f3 "$work/main.ms" | median)
painted_minimal=$(cut -d' ' -f3 "$work/minimal.ms" | median)

# --- the long run: both side by side ----------------------------------------------------------
(cd "$work/data" && exec "$program") >/dev/null 2>>"$work/program.log" &
main_pid=$!
pids+=("$main_pid")
(cd "$work/minimal" && exec "$minimal") >/dev/null 2>&1 &
minimal_pid=$!
pids+=("$minimal_pid")
(cd "$work/minimal" && exec "$minimal_timer") >/dev/null 2>&1 &
timer_pid=$!
pids+=("$timer_pid")
"$tick_floor" &
floor_pid=$!
pids+=("$floor_pid")
mkdir -p "$work/floor"
(cd "$work/floor" && exec "$tick_floor" save) &
saving_floor_pid=$!
pids+=("$saving_floor_pid")
sleep 5
sample_all idle
watch_helpers "$work/helpers" &
pids+=($!)
rss_main_before=$(rss_kb "$main_pid")
rss_minimal=$(rss_kb "$minimal_pid")
libs_main_before=$(libraries "$main_pid")
libs_minimal=$(libraries "$minimal_pid")

# The simulator takes commands from a pipe kept open: the pace changes for the last sample.
mkfifo "$work/sim.commands"
"$sim" --replace --window --active 1 --clock 10440 --speed 80 --rate 2 --stay \
    <"$work/sim.commands" >"$work/sim.log" 2>&1 &
sim_pid=$!
exec 3>"$work/sim.commands"
pids+=("$sim_pid")
sleep 3
helper_lines_before=$(wc -l <"$work/helpers")
sample_all counting
helper_lines_after=$(wc -l <"$work/helpers")
# The helpers' own CPU time over the counting sample (each helper's last reading).
helpers_counting_cpu=$(sed -n "$((helper_lines_before + 1)),${helper_lines_after}p" "$work/helpers" |
    awk -v s="$seconds" '{ last[$1] = $4 } END { for (p in last) t += last[p]; printf "%.4f", 100 * t / (s * 1e9) }')
alerts=$(grep -c 'line: ATTENTION' "$work/sim.log" || true)

lines_after() { [ "$(grep -c 'line:' "$work/sim.log" || true)" -gt "$1" ]; }
now_ms() { date +%s%3N; }
latencies=()
for press in 1 2 3 4 5; do
    before=$(grep -c 'line:' "$work/sim.log" || true)
    t0=$(now_ms)
    xdotool keydown F12
    deadline=$((t0 + 20000))
    until lines_after "$before"; do
        [ "$(now_ms)" -lt "$deadline" ] || { echo "measure: no status report" >&2; exit 1; }
        sleep 0.005
    done
    latencies+=($(($(now_ms) - t0)))
    xdotool keyup F12
    sleep 4
done
# Counting as a player's evening is made of: the game's own pace (19 game minutes a real
# minute), past every alert's minute (more than 150 minutes driven, fewer than 400 left).
echo "rate 0.3167" >&3
sleep 5
alerts_before_quiet=$(grep -c 'line:' "$work/sim.log" || true)
sample_all quiet
alerts_quiet=$(($(grep -c 'line:' "$work/sim.log" || true) - alerts_before_quiet))
exec 3>&-
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true
sleep 5
sample_all after
rss_main_after=$(rss_kb "$main_pid")
rss_minimal_after=$(rss_kb "$minimal_pid")
libs_main_after=$(libraries "$main_pid")
latency_range="$(printf '%s\n' "${latencies[@]}" | sort -n | sed -n '1p;$p' | paste -sd- -)"
# Per helper its last sample (its peak so far), then the largest over the helpers.
helpers_seen=$(cut -d' ' -f1 "$work/helpers" | sort -u | wc -l)
helper_hwm=$(awk '{ last[$1] = $2 } END { for (p in last) if (last[p] > m) m = last[p]; print m + 0 }' "$work/helpers")
helper_libs=$(awk '$3 > m { m = $3 } END { print m + 0 }' "$work/helpers")
# From the play call to the helper's output being open: the median of 21 plays.
start_to_open=$("$build/bench/sound_start_bench" --benchmark_filter=PlayToOutputOpen \
    --benchmark_repetitions=21 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { print $2, $3 }')
# The save's file part and its floor, on the disk of the program's folder; the median of 9.
TMPDIR="$work" "$build/bench/files_bench" --benchmark_filter='File(Floor|Write)|WholeSave/100000' \
    --benchmark_repetitions=9 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { split($1, name, "_median"); print name[1], $2 }' >"$work/files.txt"
file_us() { awk -v n="$1" '$1 == n { print $2 }' "$work/files.txt"; }

# --- sizes on disk: the Linux plugin without debug information, the Windows programs stripped --
cmake --build "$build" --target drovana-telemetry -j "${DROVANA_JOBS:-$(nproc)}" >/dev/null
plugin_so="$(find "$build/plugin" -name 'libdrovana-telemetry.so' | head -n 1)"
objcopy --strip-debug "$plugin_so" "$work/plugin.so"
so_bytes=$(stat -c %s "$work/plugin.so")
windows_programs=(drovana.exe drovana-plugin.exe drovana-web.dll)
declare -A windows_kb=()
if command -v x86_64-w64-mingw32-g++ >/dev/null; then
    (cd "$repo" && cmake --preset win64-release >/dev/null &&
        cmake --build --preset win64-release --target drovana drovana-plugin drovana-web \
            -j "${DROVANA_JOBS:-$(nproc)}" >/dev/null)
    for name in "${windows_programs[@]}"; do
        found="$(find "$repo/build/win64-release" -name "$name" -type f | head -n 1)"
        x86_64-w64-mingw32-strip -o "$work/$name" "$found"
        windows_kb[$name]=$(calc "%.0f" "$(stat -c %s "$work/$name") / 1024")
    done
fi
windows_row() {  # program [budget-KB]
    local budget="${2:+≤ $2 KB}"
    if [ -z "${windows_kb[$1]:-}" ]; then
        echo "| \`$1\`, stripped | not built (no MinGW-w64) | | | $budget |"
    else
        echo "| \`$1\`, stripped | ${windows_kb[$1]} KB | | | $budget${2:+: $(verdict "${windows_kb[$1]}" "$2")} |"
    fi
}

# --- the table ------------------------------------------------------------------------------
mb() { calc "%.1f MB" "$1 / 1024"; }
start_ratio=$(ratio "$start_main" "$start_minimal")
before_ratio=$(ratio "$rss_main_before" "$rss_minimal")
after_ratio=$(ratio "$rss_main_after" "$rss_minimal_after")
cat <<EOF
Measured $started_at on $(nproc) cores, load average $load_at_start at the start and
$(cut -d' ' -f1-3 /proc/loadavg) at the end; Xvfb, openbox and trayer of its own; ${seconds} s per sample.

| What | Drovana | Minimal Qt or floor | Ratio | Budget |
|---|---|---|---|---|
| Start to window viewable, median of $starts interleaved | $start_main ms | $start_minimal ms | $start_ratio | ≤ 1.3: $(verdict "$start_ratio" 1.3) |
| CPU time used by then, median | $start_cpu_main ms | $start_cpu_minimal ms | $(ratio "$start_cpu_main" "$start_cpu_minimal") | |
| Start to the window's first paint, median | $painted_main ms | $painted_minimal ms | $(ratio "$painted_main" "$painted_minimal") | |
| Resident memory before any sound | $(mb "$rss_main_before") | $(mb "$rss_minimal") | $before_ratio | ≤ 1.1: $(verdict "$before_ratio" 1.1) |
| Resident memory after the alerts and status reports | $(mb "$rss_main_after") | $(mb "$rss_minimal_after") | $after_ratio | ≤ 1.1: $(verdict "$after_ratio" 1.1) |
| CPU, no game window | $idle_cpu % | $idle_m_cpu % | | ≤ 0.03 %: $(verdict "$idle_cpu" 0.03) |
| Wake-ups, no game window | $idle_wake /s | $idle_m_wake /s | | ≤ 3 /s: $(verdict "$idle_wake" 3) |
| The minimal program with an empty 500 ms timer beside them: CPU, wake-ups | | $idle_t_cpu %, $idle_t_wake /s | | |
| CPU, no game window, after the sounds | $after_cpu % | $after_m_cpu % | | ≤ 0.03 %: $(verdict "$after_cpu" 0.03) |
| Wake-ups, no game window, after the sounds | $after_wake /s | $after_m_wake /s | | ≤ 3 /s: $(verdict "$after_wake" 3) |
| CPU, counting beside drovana-sim at 2 game minutes a second ($alerts alerts); the tick floor with its save | $counting_cpu % | $counting_s_cpu % | $(ratio "$counting_cpu" "$counting_s_cpu") | |
| Wake-ups, counting at 2 game minutes a second; the tick floor with its save | $counting_wake /s | $counting_s_wake /s | | |
| CPU, counting at the game's pace, no alerts ($alerts_quiet game lines); the tick floor with its save (without it) | $quiet_cpu % | $quiet_s_cpu % ($quiet_f_cpu %) | $(ratio "$quiet_cpu" "$quiet_s_cpu") ($(ratio "$quiet_cpu" "$quiet_f_cpu")) | ≤ 3: $(verdict "$(ratio "$quiet_cpu" "$quiet_s_cpu")" 3) |
| Wake-ups, counting at the game's pace, no alerts; the tick floor with its save (without it) | $quiet_wake /s | $quiet_s_wake /s ($quiet_f_wake /s) | | ≤ floor + 1: $(verdict "$quiet_wake" "$(calc "%.2f" "$quiet_s_wake + 1")") |
| The same sample: the minimal program with an empty 500 ms timer, CPU and wake-ups | | $quiet_t_cpu %, $quiet_t_wake /s | | |
| CPU, counting: the sound helpers beside it | $helpers_counting_cpu % | | | |
| Shared libraries mapped, before / after sounds | $libs_main_before / $libs_main_after | $libs_minimal | | |
| Sound helper while a sound plays: resident memory at most ($helpers_seen sounds sampled) | $(mb "$helper_hwm") | | | |
| Sound helper: shared libraries mapped | $helper_libs | | | |
| A play to its helper's output open, median of 21 | $start_to_open | | | |
| Hotkey held to the first game line, 5 presses | $latency_range ms | | | |
| Start to window viewable in a folder of 10,000 sound files; in an empty folder | $start_many ms | $start_empty ms | | ≤ 10 ms more: $(verdict "$(calc "%.1f" "$start_many - $start_empty")" 10) |
| config.cfg's file part, 21 lines; its floor (same bytes: temporary, fsync, rename, folder fsync) | $(file_us FileWrite/21) µs | $(file_us FileFloor/21) µs | $(ratio "$(file_us FileWrite/21)" "$(file_us FileFloor/21)") | ≤ 2: $(verdict "$(ratio "$(file_us FileWrite/21)" "$(file_us FileFloor/21)")" 2) |
| config.cfg's file part, 100,000 lines; its floor | $(file_us FileWrite/100000) µs | $(file_us FileFloor/100000) µs | $(ratio "$(file_us FileWrite/100000)" "$(file_us FileFloor/100000)") | ≤ 2: $(verdict "$(ratio "$(file_us FileWrite/100000)" "$(file_us FileFloor/100000)")" 2) |
| A whole save of 100,000 lines (formatting, sorting, the file) | $(file_us WholeSave/100000) µs | | | |
| \`libdrovana-telemetry.so\` without debug information | $(calc "%.1f" "$so_bytes / 1024") KB | | | ≤ 32 KB: $(verdict "$so_bytes" 32768) |
$(windows_row drovana.exe 700)
$(windows_row drovana-plugin.exe 700)
$(windows_row drovana-web.dll)
EOF
