#!/usr/bin/env bash
# Makes one voice pack afresh for the voice tests: generator pack folder.
set -euo pipefail
rm -rf -- "$3"
exec "$1" --jobs 2 --pack "$2" "$3"
