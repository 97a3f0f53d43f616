#!/usr/bin/env bash
# Sets up (packages, build) and runs every test: the normal build with the window tests,
# then the game and its tools again under the address and undefined-behaviour sanitizers.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Qt wants a private runtime directory; the window tests run on the offscreen platform.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

"$top/scripts/setup.sh"
ctest --test-dir "${AYABOSHI_BUILD_DIR:-$top/build}" --output-on-failure

AYABOSHI_BUILD_DIR="$top/build-sanitize" "$top/scripts/setup.sh" \
  -DAYABOSHI_SANITIZE=ON -DAYABOSHI_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir "$top/build-sanitize" --output-on-failure
