#!/usr/bin/env bash
# The core's folders form one-way layers: a file may include its own folder and the folders
# listed before it, never one after it. Usage: LayerOrderTest.sh <source root>
set -euo pipefail
src="${1:?source root}/src"
layers=(platform gamelink tacho settings hotkeys sound app)

faults=0
checked=0
# The top layer may include every other one: nothing to check there.
for ((i = 0; i < ${#layers[@]} - 1; i++)); do
    layer="${layers[i]}"
    later=("${layers[@]:i+1}")
    pattern="^#include \"($(IFS='|'; echo "${later[*]}"))/"
    # The layer's own files, and for the ports the test doubles; adapters and views sit on top.
    mapfile -t files < <(find "$src/$layer" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \)
                         [[ $layer == platform ]] && find "$src/platform/fake" -type f)
    for file in "${files[@]}"; do
        checked=$((checked + 1))
        while IFS= read -r hit; do
            echo "${file#"$src"/}: $hit (a later layer than $layer)"
            faults=$((faults + 1))
        done < <(grep -E "$pattern" "$file" || true)
    done
done

if ((checked == 0)); then
    echo "no sources under $src" >&2
    exit 1
fi
if ((faults > 0)); then
    echo "$faults include(s) against the layer order: ${layers[*]}"
    exit 1
fi
echo "layer order holds over $checked files: ${layers[*]}"
