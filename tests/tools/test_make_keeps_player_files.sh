#!/bin/sh
# `make clean` removes the build folders and nothing of the player's: the
# labs, exports and settings in the XDG folders stay as they were.
set -u
SOURCE=${1:?usage: test_make_keeps_player_files.sh path/to/source}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

DATA="$TMP/xdg-data/contraptions"
CONFIG="$TMP/xdg-config/contraptions"
mkdir -p "$DATA/labs" "$DATA/experiments" "$CONFIG" "$TMP/build/run/data/labs" "$TMP/asan" "$TMP/fuzz"
printf 'own lab' > "$DATA/labs/Mein Labor.cml"
printf 'export' > "$DATA/experiments/Kugelbahn.cme"
printf 'Shadows = 1.000000\n' > "$CONFIG/config.vsc"
printf 'shipped' > "$TMP/build/run/data/labs/morv.cml"

XDG_DATA_HOME="$TMP/xdg-data" XDG_CONFIG_HOME="$TMP/xdg-config" \
    make -s -C "$SOURCE" clean BUILD_DIR="$TMP/build" ASAN_DIR="$TMP/asan" FUZZ_DIR="$TMP/fuzz" >/dev/null ||
    fail "make clean failed"

[ ! -e "$TMP/build" ] || fail "the build folder is still there"
[ "$(cat "$DATA/labs/Mein Labor.cml" 2>/dev/null)" = "own lab" ] || fail "the player's lab is gone"
[ "$(cat "$DATA/experiments/Kugelbahn.cme" 2>/dev/null)" = "export" ] || fail "the player's export is gone"
[ "$(cat "$CONFIG/config.vsc" 2>/dev/null)" = "Shadows = 1.000000" ] || fail "the player's settings changed"

[ $failures -eq 0 ] && echo "make clean keeps the player's files"
exit $failures
