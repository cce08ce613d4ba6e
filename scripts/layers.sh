#!/usr/bin/env bash
# Checks that the arrows between the layers point one way (docs/architecture.md): each folder includes
# only the folders listed for it below, and only the window and browser code touch SDL or GL.
# Usage: scripts/layers.sh [ROOT]   (exit 1 and one line per offending include when a rule is broken)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

platform_below="platform/engine platform/physics platform/motion platform/sdk"
declare -A may=(
  [platform/engine]=""
  [platform/physics]="platform/engine"
  [platform/motion]="platform/engine platform/physics"
  [platform/sdk]="platform/engine"
  [platform/desktop]="$platform_below"
  [state]="platform/engine"
  [analytics]="state $platform_below"
  [ads]="analytics state $platform_below"
  [gameplay]="ads analytics state $platform_below"
  [frontend]="ads analytics state $platform_below"
  [levels]="gameplay state $platform_below"
)
graphics_allowed="app platform/desktop platform/web"

# The folder a path belongs to, platform/X or the top-level folder, into $layer (no subshells: it runs
# once per include).
layer_of() {
  layer=""
  case "$1" in
    platform/*/*) local rest=${1#platform/}; layer="platform/${rest%%/*}" ;;
    */*) layer="${1%%/*}" ;;
  esac
}

status=0
while IFS= read -r file; do
  layer_of "$file"
  from=$layer
  # app, platform/web (the browser's own main), tools, tests and bench may include any layer
  [ -n "${may[$from]+set}" ] || continue
  allowed=" $from ${may[$from]} "
  graphics=0
  for g in $graphics_allowed; do [ "$from" = "$g" ] && graphics=1; done
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ \#include[[:space:]]*\"([^\"]+)\" ]]; then
      layer_of "${BASH_REMATCH[1]}"
      to=$layer
      if [ -n "$to" ] && [[ $allowed != *" $to "* ]]; then
        echo "$file:$number: $from may not include $to: ${BASH_REMATCH[1]}"
        status=1
      fi
    elif [[ $text =~ \#include[[:space:]]*\<(SDL|GL/|GLES|epoxy/) ]] && [ $graphics = 0 ]; then
      echo "$file:$number: only app, platform/desktop and platform/web touch SDL or GL"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc')
exit $status
