#!/usr/bin/env bash
# Fuzzes replay scripts with libFuzzer for SECONDS (default 60): the parser must take or refuse
# any bytes, and a script it takes must run with the game's invariants holding after every tick
# and click. Builds with clang, the address and undefined-behaviour sanitizers in build-fuzz/.
# The corpus grows in build-fuzz/corpus from the scripts in tests/replays; an input that
# crashes or breaks an invariant is saved in build-fuzz/findings/ and the script fails.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build="$top/build-fuzz"

CXX=${CXX:-clang++} cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAYABOSHI_FUZZ=ON -DAYABOSHI_SANITIZE=ON -DAYABOSHI_BUILD_UI=OFF -DAYABOSHI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target ayaboshi-fuzz-replay

mkdir -p "$build/corpus" "$build/seeds" "$build/findings"
cp "$top"/tests/replays/*.txt "$build/seeds/"
"$build/tools/ayaboshi-fuzz-replay" -max_total_time="$seconds" -timeout=20 -max_len=8192 -print_final_stats=1 \
  -dict="$top/tools/fuzz_replay.dict" -artifact_prefix="$build/findings/" "$build/corpus" "$build/seeds"
