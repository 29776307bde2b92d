#!/bin/sh
# Every test program run without the built run folder: the tests that read
# it skip with a reason, the others run as usual, and no program crashes.
set -u
[ $# -gt 0 ] || { echo "usage: test_skips_without_run_folder.sh test-program..."; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
for program in "$@"; do
    name=$(basename "$program")
    (cd "$TMP" && CONTRAPTIONS_TEST_RUN_DIR="$TMP/no-run-folder" "$program" >"$TMP/$name.out" 2>&1)
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL: $name ended with exit status $rc without the run folder:"
        grep -E "^\[  FAILED|Failure|terminate|Segmentation" "$TMP/$name.out" | head -20
        failures=$((failures + 1))
    elif grep -q "lacks $TMP/no-run-folder" "$TMP/$name.out"; then
        echo "$name: $(grep -c '^\[  SKIPPED \]' "$TMP/$name.out") skipped with a reason"
    fi
done
exit $failures
