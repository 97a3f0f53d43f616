#!/usr/bin/env bash
# A whole game with Orca, as a player who does not see the screen plays it: the game's own
# windows under Xvfb with openbox and an accessibility bus of their own, played by keys typed
# with xdotool, each key typed once the speech it waits for has come. Orca's debug log is the
# record of what was spoken. The game must speak, with nothing but the keys: START with the
# keys at the start, and the keys and the menu beside the table; each deal, its three cards in
# one message, and the first card with the keys; the hint on H; each hold; each play's points
# and the score; the roulette's stop and the bonus plays it gives; the game over; the final
# bonus as its window opens and its total; ゲーム結果 with the game's total; then 遊び方 read
# line by line, 成績 with its figures, and the menu from the Menu key and from Shift+F10.
#
#   screen_reader_test.sh RIG [RATE]
# RIG is the game on a faster clock (RATE times real time, 4 by default): only the clock runs
# fast, every window and word is the game's own. The X display is $AYABOSHI_TEST_DISPLAY if
# set, else the first free one Xvfb finds. Exit 77 (skipped) when Xvfb, openbox, xdotool,
# Orca or the accessibility bus are missing.
set -euo pipefail
rig=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rate=${2:-4}
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb openbox xdotool xprop xdpyinfo orca dbus-run-session script; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$launcher" ] || { echo "SKIP: $launcher is not installed"; exit 77; }
# Orca runs on the system's Python, whatever python3 comes first on the PATH.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: Orca's pyatspi is not installed"; exit 77; }

# A session bus of its own, so that this Orca hears this game and nothing else.
if [ -z "${AYABOSHI_SCREEN_READER_BUS:-}" ]; then
  AYABOSHI_SCREEN_READER_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

began=$(date +%s)
work=$(mktemp -d)
pids=()
cleanup() {
  # Last started, first ended: the game before Orca, Orca before its bus.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
log=$work/orca-debug.txt
fail() {
  echo "FAIL: $*"
  echo "--- what Orca said last"
  spoken 1 | tail -n 40
  for other in "$work"/*.log; do echo "--- $(basename "$other")"; tail -n 20 "$other"; done
  exit 1
}

. "$(dirname "$0")/x_session.sh"
start_x_session

"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
# English role names ("check box", "dialog") whatever the machine's language; the game's own
# words are Japanese either way. Orca decides and logs every utterance as always, but sends
# none to a speech server: the test needs no sound and no speech daemon, which would be shared
# with whatever else runs on the machine.
# Its log goes to a terminal that script(1) keeps in a file, flushed at each write: Python
# writes a file line by line only to a terminal, and a news item must not wait in a buffer.
LC_ALL=C.UTF-8 LANGUAGE=en script -qfc "orca --disable speech -u '$work/orca-settings' --debug-file /dev/tty" \
  "$log" </dev/null >"$work/orca.log" 2>&1 &
pids+=($!)

# What Orca said from line $1 of its log on, one utterance a line.
spoken() {
  [ -e "$log" ] || return 0
  sed -n "${1}"',$s/^.*SPEECH OUTPUT: '"'"'//p' "$log" | sed "s/'[ ]*{'established'.*//; s/'[ ]*voice=.*//; s/\r$//"
}
mark() { if [ -e "$log" ]; then wc -l <"$log"; else echo 0; fi; }
# Waits until Orca has said a line matching the extended regex $2 since line $1 of its log,
# and prints the first such line.
heard() {
  local from=$1 pattern=$2 seconds=${3:-30} line
  for _ in $(seq $((seconds * 5))); do
    line=$(spoken "$from" | grep -E -m1 -- "$pattern" || true)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.2
  done
  return 1
}
key() { xdotool key --clearmodifiers "$@"; }

for _ in $(seq 600); do grep -q "ORCA: Starting registry" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "ORCA: Starting registry" "$log" 2>/dev/null || fail "Orca did not start"
(cd "$work" && XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 \
  exec "$rig" "$rate" keys >"$work/rig.log" 2>&1) &
pids+=($!)

heard 1 "^START push button" 60 >/dev/null || fail "START did not have the keys when the game opened"
heard 1 "^notification F1.*遊び方.*F2.*成績" 20 >/dev/null || fail "the first start's note on the keys was not said"

score=
roulette=
over=
for play in $(seq 30); do
  from=$(mark)
  key s
  deal=$(heard "$from" "^notification 左 [^、]+、中央 [^、]+、右 ") || fail "play $play: the deal was not said"
  echo "play $play: $deal"
  heard "$from" "^左 .* check box not checked" 10 >/dev/null || fail "play $play: the first card did not get the keys"
  if [ "$play" -eq 1 ]; then
    at=$(mark)
    key h
    hint=$(heard "$at" "^notification ヒント：ホールドするカード") || fail "H did not say the hint"
    echo "hint: $hint"
    key h
  fi
  at=$(mark)
  key 2
  held=$(heard "$at" "^中央 .* check box checked") || fail "play $play: the hold of 2 was not said"
  echo "  held: $held"
  at=$(mark)
  key c
  result=$(heard "$at" "ポイント。合計 -?[0-9]+") || fail "play $play: the points and the score were not said"
  echo "  $result"
  score=$(grep -oE '合計 -?[0-9]+' <<<"$result" | tail -n1 | grep -oE -- '-?[0-9]+$')
  next=$(heard "$at" "^START push button|おわりです" 60) || fail "play $play: neither START nor the game over came"
  if line=$(spoken "$at" | grep -E -m1 "^notification .*ルーレット "); then
    roulette=$line
    echo "  $roulette"
    [[ $roulette =~ ボーナスプレイ残り\ [0-9]+\ 回 ]] || heard "$at" "ボーナスプレイ残り [0-9]+ 回" 10 >/dev/null ||
      fail "play $play: the roulette's bonus plays were not said"
  fi
  if [[ $next == *おわりです* ]]; then
    over=$play
    break
  fi
done
[ -n "$over" ] || fail "the game did not end in 30 plays"
[ -n "$roulette" ] || fail "no roulette was said in the whole game"
echo "game over after $over plays, score $score"

# おわりです (OK), then the final bonus's window, which reads its values as it opens and says
# its total once revealed; Enter closes it, and ゲーム結果 reads the game's total.
from=$(mark)
key Return
heard "$from" "^ぼーなす dialog .*トリプルヒロインズ" >/dev/null || fail "the final-bonus window was not read as it opened"
bonus=$(heard "$from" "^notification 最終ボーナスの合計：[0-9]+") || fail "the final bonus's total was not said"
echo "$bonus"
bonus=$(grep -oE '合計：[0-9]+' <<<"$bonus" | grep -oE '[0-9]+')
from=$(mark)
key Return
result=$(heard "$from" "^ゲーム結果 dialog") || fail "ゲーム結果 was not read as it opened"
echo "$result"
total=$((score + bonus))
[[ $(tr -d ',' <<<"$result") == *"合計 $total 点"* ]] || fail "ゲーム結果 did not say the total $total"
from=$(mark)
key Return
heard "$from" "^START push button" >/dev/null || fail "the keys did not come back to START after ゲーム結果"

# 遊び方 as a page read line by line with the arrows, down to the first row of the hand table,
# read as one line with its cards by name; 成績 with its figures.
from=$(mark)
key F1
heard "$from" "^遊び方 — .* dialog" >/dev/null || fail "遊び方 was not read as a dialog"
heard "$from" "document frame" >/dev/null || fail "遊び方's page was not read as a document"
row=
for _ in $(seq 40); do
  key Down
  row=$(heard "$from" "^1 トリプルヒロインズ.* 楓 千草 椿 " 1) && break
done
[ -n "$row" ] || fail "the arrows did not read the hand table's first row with its cards"
echo "遊び方: $row"
key Escape
from=$(mark)
key F2
heard "$from" "前回のゲーム：得点 [0-9,]+ ＋ 最終ボーナス" >/dev/null || fail "成績 did not say the last game"
key Escape
heard "$from" "^START push button" >/dev/null || fail "the keys did not come back to START after 成績"

# The menu from the keyboard, on its first entry.
for menu_key in Menu shift+F10; do
  from=$(mark)
  key "$menu_key"
  heard "$from" "^遊び方\.?$" 10 >/dev/null || fail "$menu_key did not open the menu on its first entry"
  key Escape
  heard "$from" "^START push button" >/dev/null || fail "the keys did not come back to START after the menu"
done

echo "PASS in $(($(date +%s) - began)) s"
