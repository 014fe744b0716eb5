#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a bounded time on a copy of its seed
# corpus, then prints the executions per target. Inputs that broke a target are kept in
# build/fuzz/findings/<target>/. With --merge, the inputs of a run that reach code the
# repository's corpus does not are added to fuzz/corpus/<target>/ (libFuzzer's -merge=1); commit
# them. Without it, the repository's corpus stays as it is.
# Usage: scripts/fuzz-long.sh [seconds-per-target] [--merge]   (default: an hour per target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3600
merge=false
for argument in "$@"; do
    case "$argument" in
        --merge) merge=true ;;
        *[!0-9]* | "") echo "usage: $0 [seconds-per-target] [--merge]" >&2; exit 2 ;;
        *) seconds="$argument" ;;
    esac
done
targets=(config_round_trip telemetry_tick hotkey_codec sound_alerts game_message key_values plugin_line
    steam_install plugin_session web_request)
declare -A max_len=([telemetry_tick]=200 [game_message]=8192 [key_values]=4096 [plugin_line]=4096
    [steam_install]=2048 [plugin_session]=512 [web_request]=4096)

bash scripts/install-deps.sh --test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${DROVANA_JOBS:-4}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A execs
passed=0
failed=0
for target in "${targets[@]}"; do
    dir="$work/$target"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp fuzz/corpus/"$target"/* "$dir/corpus/"
    args=(-max_total_time="$seconds" -timeout=5 -print_final_stats=1
          -artifact_prefix="$dir/artifacts/")
    [ -f fuzz/"$target".dict ] && args+=(-dict=fuzz/"$target".dict)
    [ -n "${max_len[$target]:-}" ] && args+=(-max_len="${max_len[$target]}")
    echo "== fuzz $target (${seconds} s)"
    if build/fuzz/fuzz/"$target"_fuzzer "${args[@]}" "$dir/corpus" >"$dir/log" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        tail -n 60 "$dir/log"
        findings="build/fuzz/findings/$target"
        mkdir -p "$findings"
        cp "$dir"/artifacts/* "$findings"/ 2>/dev/null || true
        echo "== fuzz $target FAILED; inputs kept in $findings"
    fi
    execs[$target]="$(awk '/stat::number_of_executed_units/ {print $2}' "$dir/log")"
    if $merge; then
        build/fuzz/fuzz/"$target"_fuzzer -merge=1 fuzz/corpus/"$target" "$dir/corpus" \
            >"$dir/merge.log" 2>&1
        grep -o '[0-9]* new files with [0-9]* new features' "$dir/merge.log" |
            sed "s/^/== corpus $target: /" || true
    fi
done

echo "== executions per target"
for target in "${targets[@]}"; do
    printf '%-20s %s\n' "$target" "${execs[$target]:-none}"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
