#!/usr/bin/env bash
# Unpacks the Debian source packages that both builds compile themselves (their -dev packages
# carry Linux binaries only, and the Windows build needs the same library): cpp-httplib (the
# page's HTTP server, header-only in its source form) and qr-code-generator (the link's QR
# code). apt-get fetches and checks them against Debian's signed index and applies Debian's
# patches; then our own patches in scripts/patches/<source>-*.patch, each once. Safe to run
# again: a source already there is kept, and a patch not yet applied to it is applied.
#
#   fetch-debian-sources.sh [folder]     default /usr/local/src/drovana
set -euo pipefail
dest="${1:-/usr/local/src/drovana}"
patches="$(cd "$(dirname "$0")" && pwd)/patches"
sources=(cpp-httplib qr-code-generator)

missing=()
for s in "${sources[@]}"; do
    [ -e "$dest/$s" ] || missing+=("$s")
done

# Applies our patches that a source lacks; a marker in the source's folder records each one.
apply_own_patches() {
    local s patch marker
    for s in "${sources[@]}"; do
        for patch in "$patches/$s"-*.patch; do
            [ -e "$patch" ] || continue
            marker="$dest/$s/.drovana-$(basename "$patch")"
            [ -e "$marker" ] && continue
            "${sudo_cmd[@]}" patch -d "$dest/$s/" -p1 --forward --quiet <"$patch" || {
                echo "fetch-debian-sources.sh: $(basename "$patch") does not apply to $s" >&2
                exit 1
            }
            "${sudo_cmd[@]}" touch "$marker"
        done
    done
}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -eq 0 ]; then
    apply_own_patches
    exit 0
fi

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/lists/partial"
# A source list of our own: the system's apt configuration stays as it is.
echo "deb-src http://deb.debian.org/debian $suite main" >"$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -qq update
(cd "$work" && apt-get "${apt_options[@]}" -qq source "${missing[@]}" 2>&1 | grep -v '^W: ' || true)

"${sudo_cmd[@]}" mkdir -p "$dest"
for s in "${missing[@]}"; do
    unpacked=$(find "$work" -maxdepth 1 -type d -name "$s-[0-9]*" | head -1)
    if [ -z "$unpacked" ]; then
        echo "fetch-debian-sources.sh: the source of $s could not be fetched" >&2
        exit 1
    fi
    name=$(basename "$unpacked")
    "${sudo_cmd[@]}" rm -rf "${dest:?}/$name"
    "${sudo_cmd[@]}" cp -a "$unpacked" "$dest/$name"
    "${sudo_cmd[@]}" ln -sfn "$name" "$dest/$s"
done
apply_own_patches
