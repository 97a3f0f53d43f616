#!/usr/bin/env bash
# Checks that every tracked C++ source (*.cpp, *.h) is formatted as .clang-format says, and
# names each file that is not, with the first places it differs. With --fix, formats them
# in place instead. The formatting is clang-format's of Debian bookworm (version 14): another
# version may break lines differently.
#
#   scripts/check-format.sh [--fix]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if ! command -v clang-format >/dev/null; then
  echo "check-format.sh: clang-format is missing: run scripts/install-packages.sh (or apt-get install clang-format)" >&2
  exit 2
fi
if ! git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format.sh: $top is not a git checkout: the tracked sources are unknown" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
mapfile -d '' files < <(git -C "$top" ls-files -z -- '*.cpp' '*.h')
cd "$top"
if [[ ${1:-} == --fix ]]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
if clang-format --dry-run -Werror -- "${files[@]}" 2>"$log"; then
  echo "check-format: ${#files[@]} files as .clang-format says"
  exit 0
fi
# One line a place is too much for a whole file gone astray: the first three of each file.
awk -F: '/: error: code should be clang-formatted/ { if (++n[$1] <= 3) print; bad[$1] = 1 }
         END { c = 0; for (f in bad) c++; printf "check-format: %d files differ; scripts/check-format.sh --fix formats them\n", c }' \
  "$log" >&2
exit 1
