#!/usr/bin/env bash
# Sets up (packages, build) and runs every test: the normal build, then the whole suite again
# under the address and undefined-behaviour sanitizers, and the replay traces of a Release
# build against the kept ones; each build with warnings as errors (the presets normal,
# sanitize and release of CMakePresets.json). Last, the sources' formatting.
#
# The minute of random clicks on the window (label long) runs once, in the sanitizer build;
# checks run by hand (label manual) run in neither.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Qt wants a private runtime directory; the window tests run on the offscreen platform.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

AYABOSHI_PRESET=normal "$top/scripts/setup.sh"
ctest --test-dir "${AYABOSHI_BUILD_DIR:-$top/build}" --output-on-failure --parallel "$(nproc)" \
  --label-exclude '^(long|manual)$'

# The whole suite, the window's tests too, with any sanitizer finding fatal.
AYABOSHI_PRESET=sanitize AYABOSHI_BUILD_DIR="$top/build-sanitize" "$top/scripts/setup.sh"
ctest --test-dir "$top/build-sanitize" --output-on-failure --parallel "$(nproc)" --label-exclude '^manual$'

# The same replay scripts give the same traces in a Release build (the game and its tools).
AYABOSHI_PRESET=release AYABOSHI_BUILD_DIR="$top/build-release" "$top/scripts/setup.sh"
for script in "$top"/tests/replays/*.txt; do
  cmake -DSIM="$top/build-release/tools/ayaboshi-sim" -DSCRIPT="$script" -DWORK="$top/build-release/replay_traces" \
    -P "$top/tests/replays/check_trace.cmake"
done
echo "Release build: every replay trace as kept"

"$top/scripts/check-format.sh"
