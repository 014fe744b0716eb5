#!/usr/bin/env bash
# Checks the built telemetry plugin files for what the game's process needs:
#   check-plugin.sh [libdrovana-telemetry.so] [drovana-telemetry.dll]
# .so: exports exactly the two entry points, needs only glibc's own libraries, no glibc symbol
# newer than 2.31, carries the version marker and takes at most 32 KB on disk without its debug
# information (the line slots belong in .bss, not in the file). .dll: the same exports, imports only Windows'
# own DLLs.
set -euo pipefail

max_glibc="2.31"
max_so_bytes=32768
failures=0
fail() {
    echo "check-plugin: $*" >&2
    failures=$((failures + 1))
}
expect_exports() {
    local file="$1" found="$2"
    if [ "$found" != $'scs_telemetry_init\nscs_telemetry_shutdown' ]; then
        fail "$file exports: $(echo "$found" | tr '\n' ' ') (want exactly scs_telemetry_init scs_telemetry_shutdown)"
    fi
}
expect_marker() {
    grep -aq "drovana-telemetry-version: [0-9]" "$1" || fail "$1 has no version marker"
}

check_so() {
    local so="$1"
    expect_exports "$so" "$(nm -D --defined-only "$so" | awk '{print $3}' | sort)"
    local needed
    needed="$(objdump -p "$so" | awk '/NEEDED/ {print $2}' | sort)"
    while read -r library; do
        case "$library" in
            libc.so.6 | librt.so.1 | libpthread.so.0 | libdl.so.2) ;;
            *) fail "$so needs $library" ;;
        esac
    done <<<"$needed"
    local newest
    newest="$(objdump -T "$so" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)"
    if [ "$(printf '%s\n%s\n' "$newest" "$max_glibc" | sort -V | tail -1)" != "$max_glibc" ]; then
        fail "$so needs glibc $newest (at most $max_glibc): $(objdump -T "$so" | grep "GLIBC_$newest" | awk '{print $NF}' | tr '\n' ' ')"
    fi
    expect_marker "$so"
    local stripped bytes
    stripped="$(mktemp)"
    objcopy --strip-debug "$so" "$stripped"
    bytes="$(stat -c %s "$stripped")"
    rm -f "$stripped"
    [ "$bytes" -le "$max_so_bytes" ] ||
        fail "$so takes $bytes bytes without debug information (at most $max_so_bytes)"
    echo "check-plugin: $so: exports 2, needs $(echo "$needed" | tr '\n' ' ')glibc <= $newest, $bytes bytes"
}

check_dll() {
    local dll="$1" dump
    dump="$(x86_64-w64-mingw32-objdump -p "$dll")"
    expect_exports "$dll" "$(echo "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^[ \t]*\[/ {print $NF; next} t {t=0}' | sort)"
    local imports
    imports="$(echo "$dump" | awk '/DLL Name:/ {print $3}' | sort -u)"
    while read -r library; do
        case "${library,,}" in
            kernel32.dll | advapi32.dll | msvcrt.dll | ntdll.dll | api-ms-win-*) ;;
            *) fail "$dll imports $library" ;;
        esac
    done <<<"$imports"
    expect_marker "$dll"
    echo "check-plugin: $dll: exports 2, imports $(echo "$imports" | tr '\n' ' ')"
}

for file in "$@"; do
    case "$file" in
        *.so) check_so "$file" ;;
        *.dll) check_dll "$file" ;;
        *) fail "not a plugin file: $file" ;;
    esac
done
[ "$failures" -eq 0 ]
