#!/usr/bin/env bash
# Installs the Debian packages that Drovana needs. Safe to run again: apt-get skips what is
# already installed.
#
#   install-deps.sh           building and running Drovana (what scripts/run.sh needs)
#   install-deps.sh --demo    also the private X server and tools of scripts/run.sh --demo
#   install-deps.sh --package also what scripts/package-linux.sh builds and checks the packages with
#   install-deps.sh --test    also the tests, fuzzing, formatting and the package checks
#   ... --list                prints the packages instead of installing them
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"

# MinGW: the Linux packages carry the Windows game plugin too (for games under Proton).
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libsdl2-dev libx11-dev libxi-dev libxtst-dev
    scdoc g++-mingw-w64-x86-64 dpkg-dev patch)
run_packages=(fonts-liberation2 fonts-dejavu-core sox espeak-ng)
demo_packages=(xvfb xserver-xephyr xauth x11-utils openbox trayer xdotool imagemagick)
package_packages=(dpkg-dev file desktop-file-utils lintian appstream imagemagick man-db)
test_packages=(
    "${package_packages[@]}"
    clang-format clang-tidy clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev chromium
    xvfb xauth x11-utils x11-xkb-utils openbox trayer xdotool wmctrl imagemagick
    dpkg-dev file desktop-file-utils lintian appstream
    dbus-daemon dunst
    libxdamage-dev
)

packages=("${build_packages[@]}" "${run_packages[@]}")
list=false
for option in "$@"; do
    case "$option" in
    --demo) packages+=("${demo_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --list) list=true ;;
    --test) packages+=("${test_packages[@]}") ;;
    *) echo "install-deps.sh: unknown option $option (--demo, --package, --test, --list)" >&2; exit 2 ;;
    esac
done

if "$list"; then
    printf '%s\n' "${packages[@]}"
else
    install_packages "${packages[@]}"
fi
# Built by our CMake for Linux and Windows alike: the page's HTTP server and the QR code.
"$list" || bash "$(dirname "$0")/fetch-debian-sources.sh"
