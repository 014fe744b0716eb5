#!/usr/bin/env bash
# Builds the Windows zip from the win64-release preset and checks it: its contents, stripped
# programs with their manifest and version resource that import only Windows' own DLLs; then
# follows README.txt in a fresh Wine prefix (unpack into Documents, install the plugin into a
# game folder, copy the EU voice pack beside drovana.exe, start it) beside drovana-sim.exe, and
# checks that the drive is booked into config.cfg and that the sounds reach the audio output; turns
# the second screen's page on and reads it with and without its token, a screenshot of it as a
# phone shows it.
# Then makes the installer from the zip's files with makensis and runs scripts/test-installer.sh
# on it. The zip, the setup file and the screenshots: build/win64-release/package/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
bash scripts/install-win-deps.sh

cmake --preset win64-release >/dev/null
cmake --build --preset win64-release -j "${DROVANA_JOBS:-$(nproc)}"
out="$repo/build/win64-release/package"
rm -rf "$out"
cpack --config build/win64-release/CPackConfig.cmake -B "$out"
zip=("$out"/drovana-*-windows-x64.zip)

# shellcheck source=scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
make_wine_scratch drovana-zip
fail() { echo "package-windows.sh: $*" >&2; exit 1; }

echo "== contents of ${zip[0]##*/}"
unzip -q "${zip[0]}" -d "$scratch/unpacked"
top=("$scratch"/unpacked/drovana-*-windows-x64)
programs=(drovana.exe drovana-web.dll drovana-sim.exe drovana-plugin.exe drovana-telemetry.dll)
for file in "${programs[@]}" README.txt LICENSE.txt user-guide.txt try-it.cmd voice-eu/sound_tacho_60.wav \
    voice-usa/sound_tacho_60.wav voice-eu/sound_speed_80.wav voice-usa/sound_speed_105.wav; do
    [ -e "${top[0]}/$file" ] || fail "the zip lacks $file"
done
for text in README.txt user-guide.txt try-it.cmd; do
    grep -q $'\r$' "${top[0]}/$text" || fail "$text has no Windows line ends"
done

echo "== the programs' size, stripped (budget: 700 KB for drovana.exe and drovana-plugin.exe)"
for program in drovana.exe drovana-plugin.exe; do
    bytes="$(stat -c %s "${top[0]}/$program")"
    echo "$program: $((bytes / 1024)) KB"
    [ "$bytes" -le $((700 * 1024)) ] || fail "$program is over 700 KB"
done
# The second screen's server (cpp-httplib: std::regex, streams, locale code) is drovana-web.dll.
echo "drovana-web.dll: $(($(stat -c %s "${top[0]}/drovana-web.dll") / 1024)) KB"
# The C++ streams and std::filesystem (its Windows path conversions) each bring about 0.9 MB of
# libstdc++'s locale code in: the programs write through the Win32 calls instead. The unstripped
# build's symbols tell whether any of it came back.
for unstripped in src/app/win32/drovana.exe tools/plugin-installer/drovana-plugin.exe; do
    program="$repo/build/win64-release/$unstripped"
    [ "$(x86_64-w64-mingw32-nm "$program" | wc -l)" -gt 1000 ] ||
        fail "$program has no symbols to check"
    locale_code="$(x86_64-w64-mingw32-nm -C "$program" |
        grep -m 3 -E ' (std::locale::|std::ios_base::|std::filesystem::)' || true)"
    [ -z "$locale_code" ] || fail "${program##*/} has the C++ streams' or std::filesystem's code: $locale_code"
done

echo "== the programs: stripped, manifest, version resource, imports"
# The network ones are for the second screen's server (sockets, the addresses to show, the token).
system_dlls='^(KERNEL32|USER32|GDI32|SHELL32|COMCTL32|WINMM|ADVAPI32|msvcrt|WS2_32|IPHLPAPI|bcrypt)\.(dll|DLL)$'
for program in "${programs[@]}"; do
    file="${top[0]}/$program"
    x86_64-w64-mingw32-objdump -h "$file" | grep -q '\.debug' && fail "$program is not stripped"
    [ -z "$(x86_64-w64-mingw32-nm "$file" 2>/dev/null)" ] || fail "$program keeps its symbols"
    x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p' | while read -r dll; do
        [[ "$dll" =~ $system_dlls ]] || fail "$program imports $dll"
    done
    python3 - "$file" "$program" <<'PY' || fail "$program lacks its version resource"
import sys
data = open(sys.argv[1], "rb").read()
for text in ("ProductName", "Drovana", "ProductVersion", "LegalCopyright", "The Drovana developers"):
    if text.encode("utf-16-le") not in data:
        sys.exit(f"{sys.argv[2]}: no {text!r} in the version resource")
PY
    if [[ "$program" == *.exe ]]; then
        for text in 'PerMonitorV2' 'true/pm' 'Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
            grep -qF "$text" "$file" || fail "$program's manifest lacks $text"
        done
    fi
done

echo "== the installer, from the zip's files"
version="${zip[0]##*/drovana-}"
version="${version%-windows-x64.zip}"
setup="$out/drovana-$version-setup.exe"
make_setup() {  # version files output
    makensis -V2 -DVERSION="$1" -DFILES="$2" -DOUTFILE="$3" \
        -DICON="$repo/build/win64-release/src/app/win32/drovana.ico" \
        "$repo/packaging/win32/drovana.nsi" >"$scratch/makensis.log" 2>&1 ||
        fail "makensis failed: $(cat "$scratch/makensis.log")"
}
make_setup "$version" "${top[0]}" "$setup"
python3 - "$setup" "$version" "$repo/build/win64-release/src/app/win32/drovana.ico" <<'PY' ||
import struct, sys
data = open(sys.argv[1], "rb").read()
for text in ("ProductName", "Drovana", "ProductVersion", sys.argv[2], "FileDescription", "The Drovana developers"):
    if text.encode("utf-16-le") not in data:
        sys.exit(f"no {text!r} in the version resource")
icon = open(sys.argv[3], "rb").read()
for index in range(struct.unpack_from("<H", icon, 4)[0]):
    size, offset = struct.unpack_from("<II", icon, 6 + 16 * index + 8)
    if icon[offset:offset + size] not in data:
        sys.exit(f"the icon's image {index} is not in the setup file")
PY
    fail "the setup file lacks its version resource or icon"
# "The previous build": the same files with an older version mark in the plugin, so that the
# upgrade shows that ours is replaced in the games.
previous_version="0${version#?}"
cp -r "${top[0]}" "$scratch/previous"
python3 - "$scratch/previous/drovana-telemetry.dll" "$version" "$previous_version" <<'PY'
import sys
path, new, old = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
data = open(path, "rb").read()
mark = b"drovana-telemetry-version: "
assert data.count(mark + new) == 1, "no single version mark"
open(path, "wb").write(data.replace(mark + new, mark + old))
PY
make_setup "$previous_version" "$scratch/previous" "$scratch/drovana-$previous_version-setup.exe"
echo "package-windows.sh: ${setup##*/}: $(stat -c %s "$setup") bytes"
bash "$repo/scripts/test-installer.sh" "$setup" "$scratch/drovana-$previous_version-setup.exe" \
    "$repo/build/win64-release/tools/gamehost/drovana-game-host.exe" "$out/installer-pages"

echo "== README.txt's steps in a fresh Wine prefix"
use_wine_prefix
export HOME="$scratch/home"
mkdir -p "$HOME"
start_wine_display 1280x1024x24 || fail "Xvfb did not start"
start_null_sink "$scratch/pulse.log" || fail "PulseAudio did not start: $(cat "$scratch/pulse.log")"
start_wine_prefix

# 1. Unpack into Documents.
documents="$("${fixed_layout[@]}" winepath -u 'C:\users\'"$(whoami)"'\Documents' 2>/dev/null)"
mkdir -p "$documents"
unzip -q "${zip[0]}" -d "$documents"
folder=("$documents"/drovana-*-windows-x64)
cd "${folder[0]}"

# 2. The plugin into a game folder.
game="$scratch/game/Euro Truck Simulator 2"
mkdir -p "$game/bin/win_x64" && : >"$game/bin/win_x64/eurotrucks2.exe"
"${fixed_layout[@]}" wine drovana-plugin.exe install --game ets2 \
    --path "$("${fixed_layout[@]}" winepath -w "$game")" </dev/null ||
    fail "drovana-plugin install failed"
cmp -s "$game/bin/win_x64/plugins/drovana-telemetry.dll" drovana-telemetry.dll ||
    fail "drovana-plugin install put no copy of the zip's drovana-telemetry.dll into the game"

# 3. One voice pack beside drovana.exe, with Windows' own copy.
"${fixed_layout[@]}" wine cmd /c 'copy /y voice-eu\*.wav .' </dev/null >/dev/null
[ -e sound_speed_80.wav ] || fail "copying the voice pack left no sound_speed_80.wav"

# 4. Start it; then the game's side comes to the front, as a player switches to the game, and
#    drives at 100 km/h under an 80 limit.
parec -d nullsink.monitor --raw --format=s16le --channels=1 --rate=8000 >"$scratch/sound.raw" \
    2>"$scratch/parec.log" &
pids+=($!)
"${fixed_layout[@]}" wine drovana.exe </dev/null >"$scratch/drovana.log" 2>&1 &
drovana_pid=$!
pids+=("$drovana_pid")
for _ in $(seq 100); do
    xdotool search --name '^Drovana for ETS2/ATS$' >/dev/null 2>&1 && break
    sleep 0.3
done
"${fixed_layout[@]}" wine drovana-sim.exe --window --active 1 --clock 600 --speed 100 \
    --limit 80 --rate 1 --stay </dev/null >"$scratch/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 120); do
    grep -q '^tacho_driving_time=[1-9]' config.cfg 2>/dev/null && break
    sleep 0.5
done
grep -q '^tacho_driving_time=[1-9]' config.cfg 2>/dev/null ||
    fail "no drive booked into config.cfg: $(cat "$scratch/drovana.log" "$scratch/sim.log")"
sleep 3  # the speeding alarm and the limit announcement take a few seconds to play
python3 - "$scratch/sound.raw" <<'PY' || fail "no sound reached the audio output"
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
loud = sum(1 for s in samples if abs(s) > 1000)
print(f"package-windows.sh: {len(samples) / 8000:.1f} s recorded, {loud / 8000:.2f} s of it sound")
sys.exit(0 if loud > 800 else 1)
PY
# A portable folder: nothing of Drovana's outside it.
roaming="$("${fixed_layout[@]}" winepath -u 'C:\users\'"$(whoami)"'\AppData\Roaming' 2>/dev/null)"
[ ! -e "$roaming/Drovana" ] || fail "drovana.exe without --game made $roaming/Drovana"

wine_cmd() { "${fixed_layout[@]}" wine cmd /c "$@" </dev/null; }
close_drovana() {
    wine_cmd taskkill /im drovana.exe >/dev/null 2>&1 || true
    for _ in $(seq 150); do
        kill -0 "$drovana_pid" 2>/dev/null || break
        sleep 0.2
    done
    ! kill -0 "$drovana_pid" 2>/dev/null && [ -e config.cfg.bak ] || fail "drovana.exe did not close"
}

echo "== the second screen's page: drovana.exe serves it through drovana-web.dll"
close_drovana
token=0123456789abcdef0123456789abcdef
sed -i '/^web_view/d' config.cfg
printf 'web_view=1\r\nweb_view_port=8377\r\nweb_view_token=%s\r\n' "$token" >>config.cfg
"${fixed_layout[@]}" wine drovana.exe </dev/null >>"$scratch/drovana.log" 2>&1 &
drovana_pid=$!
pids+=("$drovana_pid")
page="http://127.0.0.1:8377"
ask() {  # path: the status code and the body
    python3 - "$page$1" <<'PY'
import sys, urllib.error, urllib.request
try:
    with urllib.request.urlopen(sys.argv[1], timeout=5) as answer:
        print(answer.status, answer.read().decode())
except urllib.error.HTTPError as refused:
    print(refused.code)
except OSError as failure:
    print(0, failure)
PY
}
# The player brings the game to the front; the figures follow.
for _ in $(seq 120); do
    figures="$(ask "/status.json?token=$token")"
    [[ "$figures" == '200 {'*'"game_time":"wk '* ]] && break
    game_window="$(xdotool search --name '^Euro Truck Simulator 2$' 2>/dev/null | head -n 1 || true)"
    [ -z "$game_window" ] || xdotool windowraise "$game_window" mousemove --window "$game_window" \
        20 20 click 1 2>/dev/null || true
    sleep 0.5
done
[[ "$figures" == '200 {'*'"game_time":"wk '* ]] ||
    fail "the page gave no figures: $figures $(cat "$scratch/drovana.log")"
echo "package-windows.sh: the page's figures: ${figures:0:160}..."
refused="$(ask /status.json)"
[ "$refused" = 403 ] || fail "the page without its token answered $refused"
chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$scratch/chromium" \
    --window-size=412,915 --virtual-time-budget=5000 --screenshot="$out/page-phone.png" \
    "$page/?token=$token" >"$scratch/chromium.log" 2>&1 &&
    [ -s "$out/page-phone.png" ] || fail "no screenshot of the page: $(cat "$scratch/chromium.log")"

echo "== try-it.cmd: a demo of its own, away from the accounts beside drovana.exe"
wine_cmd taskkill /f /im drovana-sim.exe >/dev/null 2>&1 || true
close_drovana
accounts="$(sha256sum config.cfg)"
demo="$("${fixed_layout[@]}" winepath -u "$(wine_cmd echo '%TEMP%' | tr -d '\r')" 2>/dev/null)/Drovana demo"
wine_cmd try-it.cmd --stay >"$scratch/try.log" 2>&1 &
pids+=($!)
# The player clicks the game's window to bring it to the front, as the demo asks.
for _ in $(seq 120); do
    grep -q '^tacho_driving_time=[1-9]' "$demo/config.cfg" 2>/dev/null && break
    game_window="$(xdotool search --name '^Euro Truck Simulator 2$' 2>/dev/null | head -n 1 || true)"
    [ -z "$game_window" ] || xdotool windowraise "$game_window" mousemove --window "$game_window" \
        20 20 click 1 2>/dev/null || true
    sleep 0.5
done
if ! grep -q '^tacho_driving_time=[1-9]' "$demo/config.cfg" 2>/dev/null; then
    import -window root "$out/try-it-failed.png" || true
    fail "try-it.cmd booked no drive in $demo (screen: $out/try-it-failed.png): $(cat "$scratch/try.log")"
fi
[ -e "$demo/sound_tacho_60.wav" ] || fail "try-it.cmd gave its Drovana no voice pack"
[ "$(sha256sum config.cfg)" = "$accounts" ] ||
    fail "try-it.cmd changed the accounts beside drovana.exe"
echo "package-windows.sh: ${zip[0]##*/} passes"
