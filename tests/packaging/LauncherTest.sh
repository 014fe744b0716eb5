#!/usr/bin/env bash
# The launcher `drovana` of the build tree, as the menu starts it (no terminal), with a stand-in
# for the window program that notes where and how it was started: the single folder of an
# earlier version moved to the profile its limits tell, once even when two launches race; the
# plugin offer made until the player has seen it; an older plugin of ours in the games updated
# and told once. Desktop notifications and dialogs are fakes that note what they were given.
# Usage: LauncherTest.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/drovana launcher test.XXXXXX")  # a space on purpose
trap 'rm -rf -- "$tmp"' EXIT

# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# The launcher beside drovana-plugin, as in the package's games folder.
games="$tmp/games"
mkdir -p "$games" "$tmp/plugins"
cp "$build/packaging/launcher/drovana" "$games/drovana"
ln -s "$build/tools/plugin-installer/drovana-plugin" "$games/drovana-plugin"
cp "$build/plugin/libdrovana-telemetry.so" "$build/plugin/windows/drovana-telemetry.dll" "$tmp/plugins/"
version=$("$games/drovana" --version | awk '{ print $2 }')
cat >"$games/window-program" <<STUB
#!/bin/sh
echo "\$(pwd -P) \$*" >>'$tmp/started.log'
sleep 0.2
STUB
chmod +x "$games/window-program"

# A PATH without the desktop's own notification and dialog tools; the fakes come first.
system_bin="$tmp/system bin"
fakes="$tmp/fakes"
mkdir -p "$system_bin" "$fakes"
for tool in /usr/bin/* /bin/*; do
    case "${tool##*/}" in notify-send | zenity | kdialog) continue ;; esac
    [ -e "$system_bin/${tool##*/}" ] || ln -s "$tool" "$system_bin/${tool##*/}"
done
fake_notify_send() {
    cat >"$fakes/notify-send" <<FAKE
#!/bin/sh
shift \$((\$# - 1))
printf '%s\n--\n' "\$1" >>'$tmp/told.log'
FAKE
    chmod +x "$fakes/notify-send"
}

# new_player NAME: a fresh HOME with ETS2 in Steam's folder and ATS in a second library.
new_player() {
    home="$tmp/$1/home"
    base="$home/.local/share/drovana"
    local steam="$home/.local/share/Steam" library="$tmp/$1/library"
    ets2="$steam/steamapps/common/Euro Truck Simulator 2"
    ats="$library/steamapps/common/American Truck Simulator"
    mkdir -p "$ets2/bin/linux_x64" "$ats/bin/linux_x64" "$base"
    : >"$ets2/bin/linux_x64/eurotrucks2"
    : >"$ats/bin/linux_x64/amtrucks"
    printf '"libraryfolders" { "0" { "path" "%s" } "1" { "path" "%s" } }\n' "$steam" "$library" \
        >"$steam/steamapps/libraryfolders.vdf"
    printf '"AppState" { "installdir" "Euro Truck Simulator 2" }\n' \
        >"$steam/steamapps/appmanifest_227300.acf"
    printf '"AppState" { "installdir" "American Truck Simulator" }\n' \
        >"$library/steamapps/appmanifest_270880.acf"
    rm -f "$tmp/started.log" "$tmp/told.log" "$fakes"/*
}

launch() {  # game: the launcher as the menu starts it; its exit status in $tmp/status-GAME
    local status=0
    env -i HOME="$home" PATH="$fakes:$system_bin" DISPLAY=":99" \
        DROVANA_PROGRAM="$games/window-program" DROVANA_PLUGIN_DIR="$tmp/plugins" \
        "$games/drovana" --game "$1" </dev/null >>"$tmp/launcher-$1.log" 2>&1 || status=$?
    echo "$status" >"$tmp/status-$1"
}
# The program in the profile's folder, counting only that profile's game.
started_in() {
    contains "$tmp/started.log" "$(cd "$1" && pwd -P) --game ${1##*/} --limits $2"
}
earlier_folder() {  # limits...: the single folder of an earlier version, with these limits
    mkdir -p "$base"
    : >"$base/config.cfg"
    local key value keys=(max_driving_time max_week_driving_time max_twoweek_driving_time
        sleeping_time sleeping_week_time)
    for value in "$@"; do
        key="${keys[0]}"
        keys=("${keys[@]:1}")
        printf '%s=%s\r\n' "$key" "$value" >>"$base/config.cfg"
    done
    printf 'tacho_week_driving_time=77\r\n' >>"$base/config.cfg"
    echo made >"$base/.voice-pack-made"
    echo RIFF >"$base/sound_tacho_5.wav"
}
moved_to() {  # profile: every file of the earlier folder is there, none left behind
    contains "$base/$1/config.cfg" "tacho_week_driving_time=77" &&
        [ -e "$base/$1/.voice-pack-made" ] && [ -e "$base/$1/sound_tacho_5.wav" ] &&
        [ "$(cd "$base" && echo .[!.]* *)" = ".[!.]* $(cd "$base" && echo *)" ] &&
        [ ! -e "$base/config.cfg" ] && [ ! -e "$base/sound_tacho_5.wav" ]
}

echo "== the earlier single folder goes where its limits say"
# name | limits of the earlier folder | voice pack | entry started | profile it must land in
while IFS='|' read -r name limits pack entry profile; do
    new_player "move-$name"
    # shellcheck disable=SC2086
    earlier_folder $limits
    [ -z "$pack" ] || echo "$pack" >"$base/.voice-pack"
    fake_notify_send
    launch "$entry"
    check "$name: the launcher ends well" test "$(cat "$tmp/status-$entry")" -eq 0
    check "$name: moved into $profile" moved_to "$profile"
    check "$name: the program runs in the $entry profile" started_in "$base/$entry" \
        "$([ "$entry" = ets2 ] && echo eu || echo usa)"
    check "$name: the player is told where the accounts are" \
        contains "$tmp/told.log" "are now in its ${profile^^} profile, $base/$profile"
    if [ "$entry" != "$profile" ]; then
        check "$name: and that this profile starts without them" contains "$tmp/told.log" \
            "profile starts without them"
    fi
done <<'CASES'
usa limits from the ets2 entry|840 3600 7200 600 2040||ets2|ats
usa limits from the ats entry|840 3600 7200 600 2040||ats|ats
eu limits from the ats entry|540 3360 5400 660 2700|usa|ats|ets2
own limits|600 3000 6000 660 2700||ets2|ets2
no limits but the mph voice pack||usa|ets2|ats
CASES

echo "== both menu entries at once after an upgrade: one move, both start"
for pair in $(seq 8); do
    new_player "race-$pair"
    earlier_folder 840 3600 7200 600 2040
    launch ets2 &
    first=$!
    launch ats &
    second=$!
    wait "$first" "$second"
    check "pair $pair: both launchers end well" \
        test "$(cat "$tmp/status-ets2")$(cat "$tmp/status-ats")" = 00
    check "pair $pair: both programs started" test "$(wc -l <"$tmp/started.log")" -eq 2
    check "pair $pair: moved once, into ats" moved_to ats
done

echo "== the plugin offer until the player has seen it"
new_player offer
launch ets2
check "without a way to show it, no offer is used up" test ! -e "$base/ets2/.plugin-offer-made"
fake_notify_send
launch ets2
check "with notifications, the offer is told" contains "$tmp/told.log" \
    "Euro Truck Simulator 2 has no Drovana plugin yet. Install it with: drovana-plugin install --game ets2"
check "and then marked as seen" test -e "$base/ets2/.plugin-offer-made"
new_player unmounted
rm -rf "$tmp/unmounted/library"
fake_notify_send
launch ats
check "a game not found is offered at a later start" test ! -e "$base/ats/.plugin-offer-made"
check "nothing told for it" test ! -e "$tmp/told.log"
check "the session log says why" contains "$tmp/launcher-ats.log" \
    "American Truck Simulator was not found through Steam"

echo "== an older plugin of ours in the games is updated and told once"
new_player update
mkdir -p "$ets2/bin/linux_x64/plugins" "$ats/bin/win_x64/plugins"
printf 'old\0drovana-telemetry-version: 1.0.0\0' >"$ets2/bin/linux_x64/plugins/libdrovana-telemetry.so"
printf 'someone else' >"$ats/bin/win_x64/plugins/drovana-telemetry.dll"
fake_notify_send
launch ats
check "our older copy is replaced" cmp -s "$tmp/plugins/libdrovana-telemetry.so" \
    "$ets2/bin/linux_x64/plugins/libdrovana-telemetry.so"
check "a file that is not ours stays" test "$(cat "$ats/bin/win_x64/plugins/drovana-telemetry.dll")" = "someone else"
check "nothing new is installed" test ! -e "$ets2/bin/win_x64/plugins/drovana-telemetry.dll"
check "the player is told" contains "$tmp/told.log" \
    "Drovana updated its plugin in your games to version $version"
check "naming the game" contains "$tmp/told.log" "Euro Truck Simulator 2: updated to this Drovana's plugin"
rm -f "$tmp/told.log"
launch ats
check "and told once" lacks "$tmp/told.log" "updated its plugin"

checks_end "$tmp"/*.log
