#!/usr/bin/env bash
# The web_build test: scripts/web.sh --build-only into the test build's folder, skipped (77) where the
# toolchain is missing.
set -uo pipefail
src="$1"
# CMake passes the emcc it found (RH_EMCC-NOTFOUND when there is none).
if [ -n "${RAILHOP_EMCC:-}" ] && [ ! -x "$RAILHOP_EMCC" ]; then
  echo "web_build: skipped, emscripten is not installed (scripts/setup.sh installs emscripten, chromium and the rest)"
  exit 77
fi
for tool in emcc emcmake node dpkg-source tclsh; do
  if ! command -v "$tool" >/dev/null; then
    echo "web_build: skipped, $tool is not installed (scripts/setup.sh installs emscripten, chromium and the rest)"
    exit 77
  fi
done
exec "$src/scripts/web.sh" --build-only
