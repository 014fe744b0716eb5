#!/usr/bin/env bash
# The demo beside a player's running Drovana and game, on the player's display: run as an
# unprivileged user (so the private /dev/shm comes through a user namespace), it books its drive
# into its own folder only. The player's game runs with its clock going but its window away, so
# the player's Drovana books nothing unless a window of the demo's game comes to the front of the
# player's display: then it would count and save. The player's accounts stay byte for byte the
# same, the player's game gets no line and keeps its game link. Without isolation the demo
# refuses to start beside them.
# Usage: DemoIsolationTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$(readlink -f -- "$1")"
build="$(readlink -f -- "$2")"
program="$build/src/app/qt/drovana"
sim="$build/tools/sim/drovana-sim"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/drovana-demo-test.XXXXXX")
chmod 755 "$tmp"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf -- "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The player's desktop, game and Drovana with weeks of accounts.
# -noreset: the X server would reset whenever its last client leaves, and a client that
# connects meanwhile can hang or fail.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=":$(cat "$tmp/display")"
player="$tmp/player"
mkdir -p "$player/data" "$player/run"
chmod 700 "$player/run"
printf '%s\r\n' hotkey_tacho=[123] tacho_driving_time=275 tacho_newshift_time=40000 \
    tacho_newweek_time=38000 tacho_twoweek_driving_time=4100 tacho_week_driving_time=2200 \
    >"$player/data/config.cfg"
before="$(sha256sum <"$player/data/config.cfg") $(stat -c %Y.%y "$player/data/config.cfg")"
(cd "$player/data" && exec env XDG_RUNTIME_DIR="$player/run" SDL_AUDIODRIVER=dummy "$program") \
    >"$player/drovana.log" 2>&1 &
player_drovana=$!
pids+=("$player_drovana")
# The answer of the wait is kept: a second search can die on a window that vanishes meanwhile.
started=0
for _ in $(seq 100); do
    if xdotool search --name "^Drovana for ETS2/ATS$" >/dev/null 2>&1; then
        started=1
        break
    fi
    sleep 0.2
done
[ "$started" = 1 ] || fail "the player's Drovana did not start: $(cat "$player/drovana.log")"
"$sim" --active 1 --clock 40500 --rate 1 --stay </dev/null >"$player/game.log" 2>&1 &
player_game=$!
pids+=("$player_game")
for _ in $(seq 100); do grep -q "ready" "$player/game.log" && break; sleep 0.1; done
grep -q "ready" "$player/game.log" || fail "the player's game did not start: $(cat "$player/game.log")"

echo "== without isolation the demo refuses"
status=0
DROVANA_DEMO_ISOLATION=off bash "$source_dir/scripts/demo.sh" "$program" "$sim" "$tmp/refused" \
    >"$tmp/refused.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the demo without isolation ended with $status: $(cat "$tmp/refused.log")"
grep -q "does not start" "$tmp/refused.log" || fail "no reason given: $(cat "$tmp/refused.log")"
grep -q "A game link is there" "$tmp/refused.log" || fail "the game link not named"
[ ! -e "$tmp/refused/data" ] || fail "the refused demo made its folder"

echo "== the demo as an unprivileged user, on the player's display"
# A copy of what the demo needs where that user can read it, whatever the checkout's folders allow.
tree="$tmp/tree"
mkdir -p "$tree/scripts" "$tree/tools/voice" "$tree/tools/sim" "$tree/bin" "$tmp/demo"
cp "$source_dir/scripts/demo.sh" "$tree/scripts/"
cp "$source_dir/tools/voice/drovana-voice" "$tree/tools/voice/"
cp "$source_dir/tools/sim/demo.sim" "$tree/tools/sim/"
cp "$program" "$(dirname "$program")/drovana-sound" "$sim" "$tree/bin/"
chmod -R a+rX "$tree"
chown nobody:nogroup "$tmp/demo"
status=0
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env DISPLAY="$DISPLAY" PATH="$PATH" SDL_AUDIODRIVER=dummy \
    bash "$tree/scripts/demo.sh" "$tree/bin/drovana" "$tree/bin/drovana-sim" "$tmp/demo" \
    >"$tmp/demo.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the demo ended with $status: $(cat "$tmp/demo.log")"
grep -q "private (a /dev/shm of its own; user namespace)" "$tmp/demo.log" ||
    fail "the demo had no private game link through a user namespace: $(cat "$tmp/demo.log")"
# The demo starts at 1500 minutes of the week and drives some 30 game minutes.
grep -q $'^tacho_week_driving_time=15[1-9][0-9]\r$' "$tmp/demo/data/config.cfg" ||
    fail "the demo booked no drive into its own accounts: $(cat "$tmp/demo/data/config.cfg")"
grep -q "line: " "$tmp/demo.log" || fail "no line reached the demo's game: $(cat "$tmp/demo.log")"
[ -s "$tmp/demo/screenshot.png" ] || fail "no screenshot"

echo "== the player's Drovana, accounts and game"
after="$(sha256sum <"$player/data/config.cfg") $(stat -c %Y.%y "$player/data/config.cfg")"
[ "$before" = "$after" ] || fail "the player's config.cfg changed: $(cat "$player/data/config.cfg")"
[ ! -e "$player/data/config.cfg.bak" ] || fail "the player's accounts were saved over"
! grep -q "line: " "$player/game.log" || fail "lines reached the player's game: $(cat "$player/game.log")"
kill -0 "$player_game" || fail "the player's game ended"
kill -0 "$player_drovana" || fail "the player's Drovana ended: $(cat "$player/drovana.log")"
for object in SCSTelemetryExample SCSTelemetryLogInput sem.SCSMemoryComplete sem.SCSMemoryReady; do
    [ -e "/dev/shm/$object" ] || fail "the player's game link lost /dev/shm/$object"
done
echo "all checks passed"
