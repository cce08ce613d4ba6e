#!/usr/bin/env bash
# run_scenario.sh RAILHOP SCRIPT: plays SCRIPT headless on a fresh data folder, twice, and compares.
# A first line "# data: FILE" in the script names a folder under tests/scenarios/data to start from;
# a line "# scene: NAME" among the first five opens the game at that scene instead of its first one.
set -u
bin="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seed="$(sed -n '1s/^# data: *//p' "$script")"
scene="$(head -n 5 "$script" | sed -n 's/^# scene: *//p' | head -n 1)"
scene_args=()
if [ -n "$scene" ]; then scene_args=(--scene "$scene"); fi
for run in 1 2; do
  mkdir -p "$work/data$run"
  if [ -n "$seed" ]; then cp -r "$(dirname "$script")/data/$seed/." "$work/data$run/"; fi
  "$bin" --headless --data "$work/data$run" "${scene_args[@]}" --script "$script" > "$work/out$run.txt" 2> "$work/err$run.txt"
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "run $run failed (exit $rc):"
    cat "$work/err$run.txt"
    echo "--- transcript (last 60 lines) ---"
    tail -n 60 "$work/out$run.txt"
    exit 1
  fi
done
if ! cmp -s "$work/out1.txt" "$work/out2.txt"; then
  echo "the two runs gave different transcripts:"
  diff "$work/out1.txt" "$work/out2.txt" | head -40
  exit 1
fi
lines=$(wc -l < "$work/out1.txt")
echo "ok: $lines transcript lines, identical in both runs"
