#!/bin/sh
# Runs every test of a build folder; under a virtual display when none is set,
# so that the window and OpenGL tests run on machines without a screen.
set -e
BUILD_DIR=${1:-build}
JOBS=${2:-$(nproc)}
# The checkout's root, found from this script so that any build folder works.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$BUILD_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tools/setup/lsan.supp}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export LIBGL_ALWAYS_SOFTWARE=1
if [ -z "$DISPLAY" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure -j "$JOBS"
fi
exec ctest --output-on-failure -j "$JOBS"
