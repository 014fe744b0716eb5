#!/usr/bin/env bash
# scripts/package-linux.sh must work on a fresh machine: every tool it builds and checks the
# packages with comes from a Debian package that `install-deps.sh --package` installs (or from
# an essential package, which every Debian system has).
# Usage: PackageToolsTest.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# The listed packages and everything they depend on.
# shellcheck disable=SC2046
closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances \
    $(bash "$source_dir/scripts/install-deps.sh" --package --list) | grep -v '^ ' | sort -u)
installed_with_the_list() {  # tool
    local path package
    path=$(command -v "$1") || return 1
    package=$(dpkg -S "$(readlink -f "$path")" | head -1 | cut -d: -f1)
    [ "$(dpkg-query -W -f='${Essential}' "$package")" = yes ] || grep -qx "$package" <<<"$closure"
}
for tool in cmake ninja g++ x86_64-w64-mingw32-g++-posix scdoc cpack dpkg-shlibdeps lintian \
    appstreamcli desktop-file-validate identify man espeak-ng sox ldd; do
    check "$tool is installed by install-deps.sh --package" installed_with_the_list "$tool"
done
checks_end
