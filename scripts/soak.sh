#!/usr/bin/env bash
# Soak: GAMES whole games (default 100000) of the real game logic, played by the automatic
# player of `ayaboshi-sim stats`, in the sanitizer build, with the game's invariants checked
# after every tick and click. The resident memory of the run is sampled as it goes, to show
# that it stays flat; any sanitizer finding (leaks included, at exit) fails the soak.
#
#   scripts/soak.sh [GAMES]            AYABOSHI_BUILD_DIR picks the build (build-sanitize)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
games=${1:-100000}
build=${AYABOSHI_BUILD_DIR:-$top/build-sanitize}

# The sanitize preset of CMakePresets.json, as scripts/test.sh builds it; only the simulator
# is built here.
"$top/scripts/install-packages.sh"
cmake --preset sanitize -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target ayaboshi-sim

# ASan keeps freed memory aside (256 MB by default) to catch late uses, which would read as
# growth here; a small quarantine lets the samples show what the game itself holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=4}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$(date +%s)
"$build/tools/ayaboshi-sim" stats --games "$games" --check >"$work/stats.txt" 2>"$work/err.txt" &
pid=$!

# Samples every ten seconds; the games run at a steady rate, so time stands for games played.
printf '%9s %12s %12s\n' seconds "rss KiB" "peak KiB"
while kill -0 "$pid" 2>/dev/null; do
  if rss=$(awk '/^VmRSS/ {r = $2} /^VmHWM/ {h = $2} END {print r, h}' "/proc/$pid/status" 2>/dev/null); then
    read -r now peak <<<"$rss"
    [ -n "${now:-}" ] && printf '%9d %12s %12s\n' $(($(date +%s) - started)) "$now" "$peak"
  fi
  sleep 10
done
status=0
wait "$pid" || status=$?

cat "$work/stats.txt"
cat "$work/err.txt" >&2
echo "soak: $games games in $(($(date +%s) - started)) s, exit status $status"
exit "$status"
