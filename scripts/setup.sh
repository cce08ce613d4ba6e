#!/usr/bin/env bash
# Installs the Debian packages the game needs (only those missing), then configures and builds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
packages=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libbullet-dev
  libsqlite3-dev nlohmann-json3-dev rapidjson-dev libcpp-httplib-dev libssl-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev fonts-dejavu-core xvfb xauth mesa-utils libgl1-mesa-dri
  clang-format)
# The sanitizer build and the fuzz targets (scripts/sanitize.sh, scripts/fuzz.sh): clang, its sanitizer and
# libFuzzer runtimes, and llvm-symbolizer for readable reports.
packages+=(clang libclang-rt-14-dev llvm)
# The look: the display face of the user interface (DejaVu stays for the letters it lacks).
packages+=(fonts-league-spartan)
# The analytics collector: PostgreSQL 15 and libpq for its shared store, zlib for packed bodies, Chromium
# for the test that opens its HTML report.
packages+=(postgresql-15 libpq-dev zlib1g-dev chromium)
# The web build and its browser tests: emscripten, Debian's source packages of the libraries (dpkg-dev,
# tclsh for SQLite's amalgamation), headless chromium, and node for the page server and puppeteer-core.
packages+=(emscripten dpkg-dev tcl)
# A node of another origin (with its own npm) is kept: Debian's npm would conflict with it.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# puppeteer-core, pinned by tests/web's lock file, drives chromium in the web tests.
if command -v npm >/dev/null && [ ! -d "$here/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$here/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || echo "setup: npm ci in tests/web failed; the web tests will be skipped"
fi
build="${RAILHOP_BUILD:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${RAILHOP_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j"$(nproc)"
