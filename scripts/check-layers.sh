#!/usr/bin/env bash
# The game's folders are layers, and includes point down: a file may include headers of its own
# layer and of the layers below it, never of a layer above. Prints every include that points up
# and fails when there is one. Run from anywhere: scripts/check-layers.sh [repository root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

# Bottom to top; game/README.md says what each layer is.
layers=(base sprites data race render frontend machine)

declare -A rank_of
for i in "${!layers[@]}"; do
    rank_of[${layers[$i]}]=$i
done

bad=0
cd "$root"
for dir in game/*/; do
    layer="$(basename "$dir")"
    rank="${rank_of[$layer]:--1}"
    if [ "$rank" -lt 0 ]; then
        echo "game/$layer: a folder that is no layer (add it to scripts/check-layers.sh and game/README.md)"
        bad=1
        continue
    fi
    while IFS=: read -r file line target; do
        target_layer="${target#game/}"
        target_layer="${target_layer%%/*}"
        target_rank="${rank_of[$target_layer]:--1}"
        if [ "$target_rank" -lt 0 ]; then
            echo "$file:$line: $layer includes $target, in a folder that is no layer"
            bad=1
        elif [ "$target_rank" -gt "$rank" ]; then
            echo "$file:$line: $layer includes $target ($target_layer is above it)"
            bad=1
        fi
    done < <(grep -rnoE --include='*.h' --include='*.cpp' '^#include "game/[a-z]+/[^"]+"' "game/$layer" |
                 sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)"/\1:\2:\3/')
done

if [ "$bad" -ne 0 ]; then
    echo "check-layers: includes point up; move the state down or the call up (game/README.md)"
    exit 1
fi
echo "check-layers: every include in game/ points down"
