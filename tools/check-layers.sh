#!/bin/sh
# Checks that no source file of the engine includes a header of a layer above
# its own. The engine's folders are layers, bottom to top; this list is the one
# place that states their order:
LAYERS="core platform graphics scene simulation gui game"
# A folder's subfolders belong to it (game/dialogs/ is part of game/).
#
# Usage: check-layers.sh [ROOT]   (ROOT: the checkout, default: this script's)
# Prints one line per include that reaches up ("file:line: #include ... reaches
# up from LAYER to LAYER") or that names an SDL, GL or OpenAL header outside
# platform/ and graphics/, and exits 1 when there is one, else 0.
ROOT=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$ROOT" || exit 2

rank() {
    n=0
    for layer in $LAYERS; do
        [ "$layer" = "$1" ] && { echo $n; return; }
        n=$((n + 1))
    done
    echo -1
}

violations=0
for layer in $LAYERS; do
    [ -d "$layer" ] || continue
    own=$(rank "$layer")
    # Each quoted include: file, line and the included path's first folder.
    hits=$(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print | sort |
        xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' |
        sed -n 's/^\([^:]*\):\([0-9]*\):.*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*$/\1 \2 \3/p')
    [ -n "$hits" ] || continue
    while read -r file line target; do
        other=$(rank "$target")
        if [ "$other" -gt "$own" ]; then
            text=$(sed -n "${line}p" "$file" | tr -d '\r')
            echo "$file:$line: $text reaches up from $layer to $target"
            violations=$((violations + 1))
        fi
    done <<HITS
$hits
HITS
done

# Window-system and GL headers belong to the device layers alone.
for layer in $LAYERS; do
    case "$layer" in platform|graphics) continue ;; esac
    [ -d "$layer" ] || continue
    found=$(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print | sort |
        xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(SDL\|GL/\|AL/\)' | tr -d '\r')
    [ -n "$found" ] || continue
    echo "$found" | while IFS= read -r hit; do
        echo "$hit is a device header outside platform/ and graphics/"
    done
    violations=$((violations + $(echo "$found" | wc -l)))
done

if [ "$violations" -gt 0 ]; then
    echo "layer check: $violations include(s) reach up (order, bottom to top: $LAYERS)"
    exit 1
fi
echo "layer check: no include reaches up (order, bottom to top: $LAYERS)"
exit 0
