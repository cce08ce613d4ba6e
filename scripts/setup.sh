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
build="${RAILHOP_BUILD:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${RAILHOP_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j"$(nproc)"
