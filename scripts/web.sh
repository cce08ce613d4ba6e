#!/usr/bin/env bash
# Builds the game for the browser and serves it on this machine, printing the address.
#   scripts/web.sh                 build, then serve on port 8080 (RAILHOP_WEB_PORT; 0 picks a free one)
#   scripts/web.sh --build-only    build only
# The libraries come from Debian's source packages, built once into the build folder and kept there by
# version (platform/web/deps.sh); the game builds with emscripten into $RAILHOP_WEB_BUILD (build-web/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAILHOP_WEB_BUILD:-$here/build-web}"
jobs="${RAILHOP_WEB_JOBS:-$(nproc)}"
serve=1
for arg in "$@"; do
  case "$arg" in
    --build-only) serve=0 ;;
    *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 2 ;;
  esac
done
for tool in emcc emcmake node dpkg-source tclsh; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing (scripts/setup.sh installs it)" >&2; exit 3; }
done
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
mkdir -p "$build"
"$here/platform/web/deps.sh" "$build/deps" "$jobs"
emcmake cmake -S "$here" -B "$build/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DRAILHOP_WEB_DEPS="$build/deps" >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build/game" -j"$jobs" --target railhop_web
out="$build/game/web"
echo "web: built $out/railhop.html"
((serve)) || exit 0
exec node "$here/platform/web/serve.mjs" "$out" "${RAILHOP_WEB_PORT:-8080}"
