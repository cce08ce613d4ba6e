#!/usr/bin/env bash
# Runs one fuzz target for a while: scripts/fuzz.sh TARGET SECONDS [LIBFUZZER ARGS...]
#   TARGET: scene, level, script, settings, remote_config, store or collector
# The target starts from its committed corpus, the reproducers of faults once found and the game's own
# content; what it learns goes to <build>/fuzz-work/TARGET, and a crash to <build>/fuzz-work/TARGET-crashes.
# Builds with scripts/sanitize.sh's settings first (RAILHOP_SAN_BUILD, default build-san).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh TARGET SECONDS}"
seconds="${2:?usage: scripts/fuzz.sh TARGET SECONDS}"
shift 2
build="${RAILHOP_SAN_BUILD:-$here/build-san}"
if [ ! -d "$here/fuzz/corpus/$target" ]; then
  echo "fuzz.sh: no target '$target' (one of: $(ls "$here/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1" "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1" \
    -DRAILHOP_SANITIZE=ON -DRAILHOP_FUZZ=ON -DRAILHOP_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j"${RAILHOP_JOBS:-4}"

work="$build/fuzz-work/$target"
crashes="$build/fuzz-work/$target-crashes"
mkdir -p "$work" "$crashes"
# The game's own files of the kind, as seeds.
seeds=()
case "$target" in
  scene) seeds=("$here/content/scenes") ;;
  level) seeds=("$here/content/levels") ;;
  script) seeds=("$here/tests/scenarios" "$here/content/scripts") ;;
esac
export UBSAN_OPTIONS="suppressions=$here/scripts/sanitizers/ubsan.supp:halt_on_error=1:print_stacktrace=1"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@" "$work" "$here/fuzz/corpus/$target" "$here/fuzz/reproducers/$target" \
  "${seeds[@]}"
