#!/usr/bin/env bash
# The screenshot tour (scripts/screens.script) in the real window under Xvfb, at 1280x720 and 800x480, into
# docs/screens/<width>x<height>/. Builds first when there is no build; RAILHOP_BUILD names another build
# folder, SCREENS_OUT another output folder. Each size plays on a fresh install of its own.
# SCREENS_LOCALE plays it in another language (the system locale the game would meet, e.g. ru_RU.UTF-8).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RAILHOP_BUILD:-$here/build}"
out="${SCREENS_OUT:-$here/docs/screens}"
bin="$build/app/railhop"
if [ ! -x "$bin" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target railhop
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 1280x720 800x480; do
  w="${size%x*}"
  h="${size#*x}"
  shots="$out/$size"
  rm -rf "$shots"
  mkdir -p "$shots" "$work/$size"
  { echo "window size $w $h"; echo "frames 2"; sed "s|\${SHOTS}|$shots|g" "$here/scripts/screens.script"; } \
    > "$work/$size/tour.script"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$bin" ${SCREENS_LOCALE:+--locale "$SCREENS_LOCALE"} --data "$work/$size/data" --script "$work/$size/tour.script" > "$work/$size/transcript.txt" || {
      echo "screens.sh: the tour failed at $size; its transcript:" >&2
      tail -20 "$work/$size/transcript.txt" >&2
      exit 1
    }
  echo "$size: $(ls "$shots" | wc -l) screenshots in $shots"
done
