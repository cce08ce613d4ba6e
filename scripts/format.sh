#!/usr/bin/env bash
# The C++ sources through clang-format with the project's .clang-format.
#   scripts/format.sh                   formats every tracked source in place
#   scripts/format.sh FILE...           formats those files in place
#   scripts/format.sh --check           lists the tracked sources that are not formatted; fails if any
#   scripts/format.sh --check FILE...   the same for those files
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# Debian 12's clang-format is version 14; other versions lay some lines out differently.
tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
      tool=$candidate
      break
    fi
  done
fi
if [ -z "$tool" ]; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
files=()
if (($#)); then
  for f in "$@"; do
    if [ ! -f "$f" ]; then
      echo "format: no such file: $f" >&2
      exit 2
    fi
    files+=("$f")
  done
else
  mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c')
fi

if ((check)); then
  # clang-format names each file it would change in its warnings ("FILE:LINE:COL: warning: ...").
  mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*/\1/p' | sort -u)
  if ((${#bad[@]})); then
    printf '%s\n' "${bad[@]}"
    echo "format: ${#bad[@]} of ${#files[@]} file(s) are not formatted; scripts/format.sh FILE... formats them" >&2
    exit 1
  fi
  echo "format: ${#files[@]} file(s) checked, all formatted"
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" -i
echo "format: ${#files[@]} file(s) formatted"
