#!/usr/bin/env bash
# The C++ sources through clang-format with the project's .clang-format.
#   scripts/format.sh               formats every tracked source in place
#   scripts/format.sh FILE...       formats those files in place
#   scripts/format.sh --check       lists the sources that are not formatted and fails if there are any
#   scripts/format.sh --check FILE...   the same for those files
# Files listed in scripts/format-pending.txt wait for the one-time formatting of the whole tree: --check
# passes them over, and formatting a file in place takes it off the list.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
pending_file=scripts/format-pending.txt

# Debian 12's clang-format is version 14; other versions lay some lines out differently.
tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then tool=$candidate; break; fi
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

declare -A pending=()
if [ -f "$pending_file" ]; then
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] || pending["$line"]=1
  done <"$pending_file"
fi

if ((check)); then
  todo=()
  for f in "${files[@]}"; do [ -n "${pending[$f]+set}" ] || todo+=("$f"); done
  # clang-format names each file it would change in its warnings ("FILE:LINE:COL: warning: ...").
  mapfile -t bad < <(printf '%s\0' "${todo[@]}" | xargs -0 -r -n 40 -P 4 "$tool" --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*/\1/p' | sort -u)
  if ((${#bad[@]})); then
    printf '%s\n' "${bad[@]}"
    echo "format: ${#bad[@]} file(s) are not formatted; scripts/format.sh FILE... formats them" >&2
    exit 1
  fi
  echo "format: ${#todo[@]} file(s) checked, all formatted; $((${#files[@]} - ${#todo[@]})) wait in $pending_file"
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$tool" -i
if [ -f "$pending_file" ]; then
  # Whatever was just formatted waits no longer.
  declare -A done_now=()
  for f in "${files[@]}"; do done_now["$f"]=1; done
  kept=()
  while IFS= read -r line; do
    if [[ -n $line && $line != \#* && -n ${done_now[$line]+set} ]]; then continue; fi
    kept+=("$line")
  done <"$pending_file"
  if ((${#kept[@]})) && [ "$(printf '%s\n' "${kept[@]}" | grep -cv '^#\|^$' || true)" -gt 0 ]; then
    printf '%s\n' "${kept[@]}" >"$pending_file"
  else
    git rm -q --cached "$pending_file" 2>/dev/null || true
    rm -f "$pending_file"
  fi
fi
echo "format: ${#files[@]} file(s) formatted"
