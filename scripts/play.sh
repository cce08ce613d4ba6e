#!/usr/bin/env bash
# Sets up, builds and plays: the window where there is a display, the headless demo where there is none.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
bin="${RAILHOP_BUILD:-$here/build}/app/railhop"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${RAILHOP_HEADLESS:-}" ]; then
  exec "$bin" "$@"
fi
exec "$bin" --headless --demo "$@"
