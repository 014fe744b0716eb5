#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Drovana need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"

packages=(
    cmake ninja-build g++ pkg-config clang-format clang-tidy
    clang libclang-rt-14-dev
    qt6-base-dev libsdl2-dev libx11-dev libxtst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils openbox trayer xdotool wmctrl imagemagick
    fonts-liberation2 fonts-dejavu-core
    sox espeak-ng
    dpkg-dev file desktop-file-utils
)

install_packages "${packages[@]}"
