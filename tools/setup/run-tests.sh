#!/bin/sh
# Runs every test of a build folder (or those the further ctest arguments
# choose, e.g. -L play); under a virtual display when none is set,
# so that the window and OpenGL tests run on machines without a screen.
set -e
BUILD_DIR=${1:-build}
JOBS=${2:-$(nproc)}
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
# The checkout's root, found from this script so that any build folder works.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$BUILD_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tools/setup/lsan.supp}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "$DISPLAY" ]; then
    exec ctest --output-on-failure -j "$JOBS" "$@"
fi
# The X server picks a free display number itself and tells it (-displayfd),
# so that two test runs started at the same moment never pick the same one.
NUMBER_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$NUMBER_FILE" 2>/dev/null &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true; rm -f "$NUMBER_FILE"' EXIT
WAITED=0
while ! grep -q '^[0-9]' "$NUMBER_FILE" 2>/dev/null; do
    if [ "$WAITED" -ge 300 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "The virtual display (Xvfb) did not start."
        exit 1
    fi
    sleep 0.1
    WAITED=$((WAITED + 1))
done
export DISPLAY=":$(head -n 1 "$NUMBER_FILE")"
ctest --output-on-failure -j "$JOBS" "$@"
