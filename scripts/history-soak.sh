#!/usr/bin/env bash
# The history's robustness runs at a size too long for every test run, on the normal build's
# test programs: SIGKILLs of a writer in the middle of its inserts (the file stays whole and
# holds exactly the games it reported, or one more), many writers on one new file at once
# (every game lands), and kills of the game at random moments of game after game (the record
# kekka.txt holds is always in 成績 at the next start). Each run prints its figures.
#
#   scripts/history-soak.sh [KILLS [WRITERS]]   (default 200 kills, 16 writers; a quarter of
#                                                the kills for the game, which starts slower)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${AYABOSHI_BUILD:-$top/build}
kills=${1:-200}
writers=${2:-16}
for program in tests/history/history_test tests/ui/ui_game_end_kill_test; do
  if [ ! -x "$build/$program" ]; then
    echo "history-soak.sh: $build/$program is missing: build it first (cmake --build build --target ${program##*/})" >&2
    exit 2
  fi
done
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen

AYABOSHI_KILLS=$kills "$build/tests/history/history_test" killsMidInsertLoseNothingAndAddNothing
AYABOSHI_WRITERS=$writers "$build/tests/history/history_test" gamesAtOnceAllLand
AYABOSHI_KILLS=$((kills / 4)) "$build/tests/ui/ui_game_end_kill_test" randomKillsNeverLeaveARecordWithoutItsGame
