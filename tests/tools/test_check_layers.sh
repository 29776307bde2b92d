#!/bin/sh
# Runs the layer check over small fixture trees: a clean one must pass, one
# with an include reaching up (and one with an SDL header in the wrong layer)
# must fail naming the file and line.
set -u
CHECK=${1:?usage: test_check_layers.sh path/to/check-layers.sh}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

mkdir -p "$TMP/clean/core" "$TMP/clean/gui" "$TMP/clean/game/dialogs"
printf '#pragma once\n' > "$TMP/clean/core/CThing.h"
printf '#include "core/CThing.h"\n#include <vector>\n' > "$TMP/clean/gui/CPanel.cpp"
printf '#include "gui/CPanel.h"\n#include "game/CGameThing.h"\n' > "$TMP/clean/game/dialogs/CBox.cpp"
out=$(sh "$CHECK" "$TMP/clean") || fail "clean tree refused: $out"

cp -r "$TMP/clean" "$TMP/up"
mkdir -p "$TMP/up/scene"
printf '// physics\n#include "core/CThing.h"\n#include "simulation/CCone.h"\n' > "$TMP/up/scene/CWorld.cpp"
printf '#include "game/dialogs/CBox.h"\r\n' > "$TMP/up/gui/CDesk.h"
out=$(sh "$CHECK" "$TMP/up"); rc=$?
[ $rc -eq 1 ] || fail "upward include accepted (exit $rc)"
echo "$out" | grep -q '^scene/CWorld.cpp:3: #include "simulation/CCone.h" reaches up from scene to simulation$' ||
    fail "scene/CWorld.cpp:3 not named: $out"
echo "$out" | grep -q '^gui/CDesk.h:1: #include "game/dialogs/CBox.h" reaches up from gui to game$' ||
    fail "gui/CDesk.h:1 not named: $out"

cp -r "$TMP/clean" "$TMP/sdl"
printf '#include <SDL.h>\n' > "$TMP/sdl/gui/CInput.cpp"
out=$(sh "$CHECK" "$TMP/sdl"); rc=$?
[ $rc -eq 1 ] || fail "SDL header in gui/ accepted (exit $rc)"
echo "$out" | grep -q '^gui/CInput.cpp:1:' || fail "gui/CInput.cpp:1 not named: $out"

if [ $failures -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "layer check fixtures: all passed"
