#!/usr/bin/env bash
# Builds the game, its tests and its fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own, then runs the whole test suite once under them, which also replays every
# fuzz target's committed corpus and reproducers. Run scripts/setup.sh first (it installs clang).
#   scripts/sanitize.sh [CTEST ARGS...]      RAILHOP_SAN_BUILD: the build folder (default build-san)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAILHOP_SAN_BUILD:-$here/build-san}"
jobs="${RAILHOP_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1" "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1" \
    -DRAILHOP_SANITIZE=ON -DRAILHOP_FUZZ=ON -DRAILHOP_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$jobs"

supp="$here/scripts/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:halt_on_error=1:print_stacktrace=1"
# SDL unloads GL when a window closes; Mesa's modules stay loaded so that what they keep is theirs by name.
mesa=()
for lib in /usr/lib/*/libGLX_mesa.so.0 /usr/lib/*/dri/swrast_dri.so; do [ -e "$lib" ] && mesa+=("$lib"); done
export LD_PRELOAD="${mesa[*]:-}"
cd "$build"
# The window run plays its script against real-time waits ("wait 7.5" then no error lines), which the
# sanitizers' slowdown on a two-core machine overruns; the plain suite plays it, and the window's own
# tests run here. RAILHOP_SAN_WINDOW=1 plays it here as well.
skip=()
[ "${RAILHOP_SAN_WINDOW:-0}" = 1 ] || skip=(-E '^(desktop_window_xvfb|WindowScreenshots\..*)$')
# The browser tests build and run the web target, which has no sanitizers: the main suite runs them.
ctest --output-on-failure -j"$jobs" --timeout 900 -LE web "${skip[@]}" "$@"
