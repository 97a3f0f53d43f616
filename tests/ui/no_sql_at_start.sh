#!/usr/bin/env bash
# The game starts without Qt SQL: the program needs no Qt SQL library, not even through
# another library, and the history module (loaded when the history is first needed) does.
# Usage: no_sql_at_start.sh AYABOSHI HISTORY_MODULE
set -euo pipefail
game=$1
module=$2
game_libraries=$(ldd "$game")
module_libraries=$(ldd "$module")
if grep -i 'libQt6Sql' <<<"$game_libraries"; then
  echo "$game loads Qt SQL at start-up"
  exit 1
fi
grep -q 'libQt6Sql' <<<"$module_libraries" || { echo "$module does not link Qt SQL: this check sees nothing"; exit 1; }
echo "$(basename "$game"): no Qt SQL among $(wc -l <<<"$game_libraries") libraries; $(basename "$module") links it"
