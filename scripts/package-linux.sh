#!/usr/bin/env bash
# Builds the Linux packages from the package preset (Release) and checks them as a user would
# meet them: the .deb with lintian, its metainfo and desktop entry with their validators, its
# contents against the list below; the .tar.gz unpacked into a fresh folder and started there
# with a fresh HOME. Packages: build/package/package/.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
# On a fresh machine as well: the build's packages and the checking tools.
bash scripts/install-deps.sh --package

# Warnings kept, each for a reason a Debian maintainer would accept:
#   initial-upload-closes-no-bugs: wants the number of an ITP bug in Debian's tracker; this
#   package is published by the project, not uploaded to the Debian archive.
accepted_lintian_tags=initial-upload-closes-no-bugs

cmake --preset package >/dev/null
cmake --build --preset package -j "${DROVANA_JOBS:-$(nproc)}"
out="$repo/build/package/package"
rm -rf "$out"
cpack --config build/package/CPackConfig.cmake -B "$out"
deb=("$out"/drovana_*_amd64.deb)
tgz=("$out"/drovana-*-linux-x86_64.tar.gz)

scratch="$(mktemp -d /tmp/drovana-package.XXXXXX)"
launcher_pid=""
cleanup() {
    [ -z "$launcher_pid" ] || kill "$launcher_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package-linux.sh: $*" >&2; exit 1; }

echo "== lintian ${deb[0]##*/}"
lintian --fail-on error,warning --suppress-tags "$accepted_lintian_tags" "${deb[0]}"

echo "== contents of the .deb"
dpkg-deb -x "${deb[0]}" "$scratch/root"
required=(
    usr/games/drovana usr/games/drovana-plugin usr/games/drovana-sim usr/games/drovana-voice
    usr/lib/drovana/drovana usr/lib/drovana/drovana-sound
    usr/lib/drovana/plugins/libdrovana-telemetry.so
    usr/lib/drovana/plugins/drovana-telemetry.dll usr/share/man/man6/drovana-plugin.6.gz
    usr/share/doc/drovana/copyright usr/share/doc/drovana/changelog.gz
    usr/share/doc/drovana/changelog.Debian.gz usr/share/doc/drovana/user-guide.md
    usr/share/doc/drovana/images/main-window.png
    usr/share/man/man6/drovana.6.gz usr/share/man/man6/drovana-sim.6.gz
    usr/share/man/man6/drovana-voice.6.gz usr/share/man/man6/drovana-plugin.6.gz
    usr/share/applications/drovana-ets2.desktop usr/share/applications/drovana-ats.desktop
    usr/share/icons/hicolor/scalable/apps/drovana.svg
)
for size in 16 24 32 48 64 128 256; do
    required+=("usr/share/icons/hicolor/${size}x${size}/apps/drovana.png")
done
for path in "${required[@]}"; do
    [ -e "$scratch/root/$path" ] || fail "the .deb lacks /$path"
done
grep -q '^Section: games$' <(dpkg-deb -f "${deb[0]}") || fail "the .deb is not in section games"
for size in 16 24 32 48 64 128 256; do
    identify -format '%wx%h' "$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/drovana.png" |
        grep -qx "${size}x${size}" || fail "the ${size}x${size} icon has another size"
done
for page in "$scratch"/root/usr/share/man/man6/*.6.gz; do
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 \
        -Z "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man page ${page##*/}: $warnings"
done

echo "== AppStream metainfo and desktop entry"
appstreamcli validate --no-net --explain "$scratch"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$scratch"/root/usr/share/applications/drovana-*.desktop

echo "== the .tar.gz from its unpacked folder"
mkdir -p "$scratch/unpacked" "$scratch/home"
tar -xzf "${tgz[0]}" -C "$scratch/unpacked"
folder=("$scratch"/unpacked/drovana-*)
for file in README LICENSE bin/drovana bin/drovana-plugin bin/drovana-sim bin/drovana-voice \
    lib/drovana/drovana lib/drovana/drovana-sound lib/drovana/plugins/libdrovana-telemetry.so \
    lib/drovana/plugins/drovana-telemetry.dll; do
    [ -e "${folder[0]}/$file" ] || fail "the .tar.gz lacks $file"
done
game="$scratch/game/Euro Truck Simulator 2"
mkdir -p "$game/bin/linux_x64" "$game/bin/win_x64" && : >"$game/bin/linux_x64/eurotrucks2"
HOME="$scratch/home" "${folder[0]}/bin/drovana-plugin" install --game ets2 --path "$game" ||
    fail "the .tar.gz's drovana-plugin could not install the plugin"
cmp -s "$game/bin/linux_x64/plugins/libdrovana-telemetry.so" \
    "${folder[0]}/lib/drovana/plugins/libdrovana-telemetry.so" ||
    fail "drovana-plugin did not install the .tar.gz's own plugin"
if ldd "${folder[0]}"/lib/drovana/drovana{,-sound} "${folder[0]}"/bin/drovana-{sim,plugin} |
    grep 'not found'; then
    fail "a library of the .tar.gz's programs is missing"
fi
data="$scratch/home/.local/share/drovana/ets2"
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_DATA_HOME="" XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
    "${folder[0]}/bin/drovana" --game ets2 </dev/null >"$scratch/launcher.log" 2>&1 &
launcher_pid=$!
# The launcher makes the voice pack first, then Drovana runs; stopping it saves config.cfg.
for _ in $(seq 600); do
    [ -e "$data/.voice-pack-made" ] && break
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.2
done
sleep 2
kill -0 "$launcher_pid" 2>/dev/null || { cat "$scratch/launcher.log" >&2; fail "Drovana ended early"; }
kill -TERM "$launcher_pid"
wait "$launcher_pid" || { cat "$scratch/launcher.log" >&2; fail "Drovana did not end cleanly"; }
launcher_pid=""
[ -s "$data/config.cfg" ] || { cat "$scratch/launcher.log" >&2; fail "no config.cfg in $data"; }
[ -e "$data/sound_tacho_60.wav" ] || fail "no voice pack in $data"
echo "package-linux.sh: ${deb[0]##*/} and ${tgz[0]##*/} pass"
