#!/usr/bin/env bash
# Fuzzes with libFuzzer for SECONDS each (default 60):
#   replay       any bytes as a replay script: the parser takes or refuses them, and a script
#                it takes runs with the game's invariants holding after every tick and click;
#   script-file  any bytes as a script file, read as `ayaboshi-sim replay` reads one;
#   record       any bytes as a results file: the checker accepts exactly the game's records;
#   recording    any bytes as a kept game's recording: read or refused with a reason, what is
#                read is written back byte for byte, and plays again without a crash or a hang;
#   history      any bytes as the history's SQLite file: opened or moved aside, never a crash,
#                starting from small valid histories the target writes itself.
# Builds with clang and the address and undefined-behaviour sanitizers in build-fuzz/ (the
# fuzz preset; installs clang and its libFuzzer and sanitizer runtimes if they are missing).
# Each target's corpus grows in build-fuzz/corpus/TARGET; an input that crashes or breaks a
# check is saved in build-fuzz/findings/ and the script fails.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build="$top/build-fuzz"

# clang and libFuzzer, with the packages of a normal build (CMake, Ninja, Qt's SQLite
# driver, ...). The runtimes are only recommended by clang's packages.
"$top/scripts/install-packages.sh" clang libclang-rt-dev
if ! command -v "${CXX:-clang++}" >/dev/null; then
  echo "fuzz.sh: ${CXX:-clang++} is missing (apt-get install clang, or set CXX to a clang++)" >&2
  exit 2
fi

# The fuzz preset of CMakePresets.json: clang, libFuzzer, the sanitizers, no window, no tests.
cmake --preset fuzz -S "$top" -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" >/dev/null
cmake --build "$build" --target ayaboshi-fuzz-replay ayaboshi-fuzz-script-file ayaboshi-fuzz-record \
  ayaboshi-fuzz-recording ayaboshi-fuzz-history

mkdir -p "$build/findings"
for target in replay script-file record recording history; do
  mkdir -p "$build/corpus/$target" "$build/seeds/$target"
done
cp "$top"/tests/replays/*.txt "$build/seeds/replay/"
cp "$top"/tests/replays/*.txt "$build/seeds/script-file/"
printf '12345\r\n"B"\r\n"671"\r\n' >"$build/seeds/record/b-record"
printf '3\r\n"A"\r\n"617"\r\n' >"$build/seeds/record/a-record"
# A game of no input, and one of START at 0.7 s, a hold at 2.9 s and Change at 3.4 s, that
# ends at 60 s (format 1, the state, the start, the count, each input, the end).
printf '\001\001\000\000\000\000\000\000\000\000\000\000' >"$build/seeds/recording/no-input"
printf '\001\052\000\000\000\000\000\000\000\000\003\340\053\303\211\001\241\037\230\272\003' \
  >"$build/seeds/recording/one-play"

fuzz() {
  local target=$1
  shift
  echo "== $target, $seconds s"
  "$build/tools/ayaboshi-fuzz-$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$@" "$build/corpus/$target" "$build/seeds/$target"
}
fuzz replay -max_len=8192 -dict="$top/tools/fuzz_replay.dict"
fuzz script-file -max_len=8192 -dict="$top/tools/fuzz_replay.dict"
fuzz record -max_len=64
fuzz recording -max_len=4096
fuzz history -max_len=8192 --seeds="$build/seeds/history"
