#!/usr/bin/env bash
# The game's folders are layers, and includes point down: a file may include headers of its own
# layer and of the layers below it, never of a layer above. A function is defined in the layer of
# the header that declares it: a definition `Owner::name(` in a layer above the header declaring
# the struct or class Owner is a call up that no include shows. Prints every include that points
# up and every such definition, and fails when there is one.
# Run from anywhere: scripts/check-layers.sh [repository root]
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

# The layer of every struct and class a header declares at file scope (a forward declaration
# ends in ';' and declares nothing here), as "name rank".
owners="$(for layer in "${layers[@]}"; do
    [ -d "game/$layer" ] || continue
    grep -rhE --include='*.h' '^(struct|class) +[A-Za-z_][A-Za-z0-9_]*' "game/$layer" |
        grep -vE ';[[:space:]]*$' |
        sed -E "s/^(struct|class) +([A-Za-z_][A-Za-z0-9_]*).*/\2 ${rank_of[$layer]}/"
done)"

# A definition starts at the line's first column with the return type, or with the qualified name
# itself, and the name comes before the line's first parenthesis; the first qualifier that is a
# declared type is the owner.
defined_up="$(for layer in "${layers[@]}"; do
    [ -d "game/$layer" ] || continue
    grep -rnE --include='*.h' --include='*.cpp' '^[A-Za-z_].*[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' "game/$layer" |
        grep -vE ';[[:space:]]*$' |
        awk -v layer="$layer" -v rank="${rank_of[$layer]}" -v owners="$owners" '
            BEGIN {
                n = split(owners, rows, "\n")
                for (i = 1; i <= n; ++i) {
                    split(rows[i], f, " ")
                    owner_rank[f[1]] = f[2]
                }
                split("base sprites data race render frontend machine", names, " ")
            }
            {
                where = $0
                sub(/:[0-9]+:.*/, "", where)
                line = $0
                sub(/^[^:]*:/, "", line)
                number = line
                sub(/:.*/, "", number)
                sub(/^[0-9]+:/, "", line)
                # The name defined is the one before the line'"'"'s first parenthesis; a call in a
                # one-line body comes after it.
                head = substr(line, 1, index(line, "(") - 1)
                if (head ~ /[={]/ || !match(head, /[A-Za-z_][A-Za-z0-9_:]*::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*$/))
                    next
                name = substr(head, RSTART, RLENGTH)
                sub(/[[:space:]]*$/, "", name)
                k = split(name, parts, "::")
                for (i = 1; i < k; ++i) {
                    if (parts[i] in owner_rank) {
                        if (owner_rank[parts[i]] > rank)
                            continue
                        if (owner_rank[parts[i]] < rank)
                            printf "%s:%s: %s defines %s, declared in %s below it\n", where, number, layer, name, names[owner_rank[parts[i]] + 1]
                        break
                    }
                }
            }'
done)"
if [ -n "$defined_up" ]; then
    echo "$defined_up"
    bad=1
fi

if [ "$bad" -ne 0 ]; then
    echo "check-layers: calls go up; move the state down or the call up, and define a function in its header's layer (game/README.md)"
    exit 1
fi
echo "check-layers: every include in game/ points down, and every function is defined in its header's layer"
