#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need, on top of install-deps.sh.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"

packages=(
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    wine wine64 fonts-wine  # Wine's own fonts: without them captions are drawn in a wider substitute
    nsis  # makensis: the installer
    pulseaudio pulseaudio-utils unzip python3
    imagemagick xvfb xauth openbox xdotool x11-utils
    chromium  # the second screen's page as a phone shows it (package-windows.sh)
    cmake ninja-build googletest
    dpkg-dev patch  # unpack and patch the Debian sources both builds compile (fetch-debian-sources.sh)
)

install_packages "${packages[@]}"
bash "$(dirname "$0")/fetch-debian-sources.sh"
