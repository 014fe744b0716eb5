# Sourced by the packaging tests: check DESCRIPTION COMMAND... runs the command and counts a
# failure in $failures; contains/lacks FILE TEXT look for a fixed text. The test ends with
# checks_end LOG..., which prints the logs and fails when a check failed.
failures=0
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}
contains() { grep -qF -- "$2" "$1" 2>/dev/null; }
lacks() { ! grep -qF -- "$2" "$1" 2>/dev/null; }

checks_end() {
    if [ "$failures" -gt 0 ]; then
        local f
        for f in "$@"; do echo "--- $f"; cat "$f"; done >&2
        echo "$failures checks failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
