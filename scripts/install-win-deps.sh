#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need, on top of install-deps.sh.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    wine wine64
    pulseaudio
    imagemagick xvfb xauth openbox xdotool x11-utils
    cmake ninja-build googletest
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
