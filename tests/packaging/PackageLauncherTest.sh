#!/usr/bin/env bash
# Builds the .deb from the build tree, unpacks it into a temporary root and checks its contents,
# then starts the installed launcher under a private Xvfb: in a fresh data folder it makes the
# voice pack, runs Drovana there (its window appears) and Drovana saves config.cfg on SIGTERM.
# Usage: PackageLauncherTest.sh BUILD_DIR
set -euo pipefail

build="$1"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/drovana package test.XXXXXX")  # a space on purpose
xvfb_pid=""
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf -- "$tmp"
}
trap cleanup EXIT

failures=0
check() {  # description command...
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}
contains() { grep -qF -- "$2" "$1"; }

echo "== package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAILED: expected one .deb" >&2; exit 1; }
deb="${debs[0]}"
dpkg-deb -f "$deb" Package Depends Recommends >"$tmp/control"
check "package name" contains "$tmp/control" "Package: drovana"
check "library dependencies found" contains "$tmp/control" "libqt6widgets6"
check "voice tools recommended" contains "$tmp/control" "Recommends: espeak-ng, sox"

root="$tmp/root"
dpkg -x "$deb" "$root"
for program in drovana drovana-sim drovana-voice drovana-launcher; do
    check "usr/games/$program is executable" test -x "$root/usr/games/$program"
done
for size in 16 24 32 48; do
    check "${size}px icon" test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/drovana.png"
done
check "scalable icon" test -s "$root/usr/share/icons/hicolor/scalable/apps/drovana.svg"
desktop="$root/usr/share/applications/drovana.desktop"
check "desktop entry starts the launcher" contains "$desktop" "Exec=drovana-launcher"
check "desktop entry is valid" desktop-file-validate "$desktop"

echo "== launcher"
# -noreset: without it the server resets when its last client leaves, and a start at that
# moment cannot connect.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "FAILED: Xvfb did not start" >&2; exit 1; }
display=$(cat "$tmp/display")
export DISPLAY=":$display"
export SDL_AUDIODRIVER=dummy
# In a sanitizer build: libdbus, loaded by Qt, keeps one buffer past exit.
echo "leak:libdbus-1.so" >"$tmp/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions='$tmp/lsan.supp'"
unset XDG_DATA_HOME

# start_drovana NAME [VAR=value]...: the launcher with HOME=$home, its own runtime folder, and
# its output in $log.
start_drovana() {
    local run="$tmp/$1/run"
    mkdir -p "$run" "$home"
    chmod 700 "$run"
    shift
    env HOME="$home" XDG_RUNTIME_DIR="$run" "$@" "$root/usr/games/drovana-launcher" \
        >"$log" 2>&1 &
    program_pid=$!
}

window_appears() {
    for _ in $(seq 150); do
        xdotool search --name "Drovana for ETS2/ATS" >/dev/null 2>&1 && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# The launcher replaces itself with Drovana, so the started process is the program.
runs_in() { [ "$(readlink "/proc/$program_pid/cwd")" = "$(cd "$1" && pwd -P)" ]; }

stop_drovana() {
    kill -TERM "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ]
}

echo "-- first start, voice tools present"
home="$tmp/first/home dir"
log="$tmp/first.log"
data="$home/.local/share/drovana"
start_drovana first
check "window appears" window_appears
check "program runs in the data folder" runs_in "$data"
check "voice pack made" test -s "$data/sound_time_remains.wav"
check "voice pack complete" test "$(find "$data" -name '*.wav' | wc -l)" -ge 120
check "program saved config.cfg on SIGTERM" stop_drovana
check "config.cfg in the data folder" test -s "$data/config.cfg"

echo "-- second start: a voice file the user removed stays removed"
rm -- "$data/sound_tacho_5.wav"
start_drovana first
check "window appears again" window_appears
check "removed alert not made again" test ! -e "$data/sound_tacho_5.wav"
check "program ended on SIGTERM" stop_drovana

echo "-- first start, voice tools missing, XDG_DATA_HOME with a space"
tools="$tmp/bin without voice tools"
mkdir -p "$tools"
for tool in /usr/bin/*; do
    case "${tool##*/}" in espeak-ng | sox) ;; *) ln -s "$tool" "$tools/${tool##*/}" ;; esac
done
home="$tmp/second/home dir"
log="$tmp/second.log"
data="$tmp/second/data home/drovana"
start_drovana second PATH="$tools" XDG_DATA_HOME="$tmp/second/data home"
check "window appears without voice tools" window_appears
check "program runs in XDG_DATA_HOME/drovana" runs_in "$data"
check "launcher says how to get the voice tools" contains "$log" "sudo apt-get install espeak-ng sox"
check "no voice files" test -z "$(find "$data" -name '*.wav')"
check "program saved config.cfg on SIGTERM" stop_drovana
check "config.cfg in the data folder" test -s "$data/config.cfg"

if [ "$failures" -gt 0 ]; then
    for f in "$tmp"/first.log "$tmp"/second.log; do echo "--- $f"; cat "$f"; done >&2
    echo "$failures checks failed" >&2
    exit 1
fi
echo "all checks passed"
