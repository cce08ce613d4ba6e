#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${RAILHOP_BUILD:-$here/build}"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
