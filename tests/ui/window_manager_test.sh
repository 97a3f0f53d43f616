#!/usr/bin/env bash
# The game's window under a real X server and window manager (Xvfb, openbox), checked from
# outside as a player meets it: the decorated frame in the screen's top-left corner and whole
# on screen, the client area at its size; after a game over the message box wide enough for
# its title, the final-bonus window owned by the main window and still in front of it after
# the main window is clicked; Enter closing it, ゲーム結果 taking the keys and Enter closing it,
# and S reaching START in the main window; no maximising of the windows of fixed size. Then a
# fresh start with the hint on: the hint whole on the screen and clear of the main window
# wherever that goes, バージョン情報 closed by Esc.
# Last a START with the final-bonus window open, the main window at the right edge: ゲーム結果
# comes whole on the screen without taking the keys.
#
#   window_manager_test.sh RIG [SHOTDIR]
# The X display: $AYABOSHI_TEST_DISPLAY if set, else the first free one Xvfb finds.
# Exit 77 (skipped) when Xvfb, openbox or xdotool are missing.
set -euo pipefail
rig=$1
shots=${2:-}
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -n 20 "$log"; done
  exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
start_x_session

shot() { if [ -n "$shots" ]; then mkdir -p "$shots"; xwd -root -silent >"$shots/$1.xwd" 2>/dev/null || true; fi; }

# Waits for a top-level window whose title is exactly $1, and prints the ids (newest last).
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
wait_for() {
  local name=$1 count=$2
  for _ in $(seq 200); do
    [ "$(windows "$name" | wc -l)" -ge "$count" ] && return 0
    sleep 0.05
  done
  fail "no window '$name' (wanted $count)"
}
# The first window titled $1 other than $2, waited for: a search can come back empty for a
# moment while the program is making other windows. Called as $(...), so it fails on stderr.
window_named() {
  local found
  for _ in $(seq 200); do
    found=$(windows "$1" | grep -vx "${2:-none}" | head -n1 || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.05
  done
  fail "no window '$1'${2:+ besides $2}" >&2
}
# No window titled $1 left, by two searches in a row.
gone() {
  local empty=0
  for _ in $(seq 200); do
    if [ -z "$(windows "$1")" ]; then
      empty=$((empty + 1))
      [ "$empty" -ge 2 ] && return 0
    else
      empty=0
    fi
    sleep 0.05
  done
  return 1
}
# Frame extents left right top bottom, and the client's absolute position and size.
extents() {
  local e
  e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g')
  echo "${e:-0 0 0 0}"
}
client() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }

title="綾星カードゲーム"
QT_QPA_PLATFORM=xcb "$rig" 20 >"$work/rig.log" 2>&1 &
pids+=($!)
main=$(window_named "$title")
# The window manager decorates it and the game then moves the frame to the corner.
for _ in $(seq 300); do
  read -r l r t b <<<"$(extents "$main")"
  read -r x y w h <<<"$(client "$main")"
  [ "$t" -gt 0 ] && [ $((x - l)) -eq 0 ] && [ $((y - t)) -eq 0 ] && break
  sleep 0.05
done
read -r sw sh <<<"$(xwininfo -root | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')"
echo "main window: client ${w}x${h} at $x,$y; frame extents l=$l r=$r t=$t b=$b; screen ${sw}x${sh}"
shot main-window
[ "$t" -gt 0 ] || fail "the window manager drew no title bar"
[ $((x - l)) -eq 0 ] && [ $((y - t)) -eq 0 ] || fail "frame at $((x - l)),$((y - t)), not in the top-left corner"
[ $((x + w + r)) -le "$sw" ] && [ $((y + h + b)) -le "$sh" ] || fail "frame runs off the screen"
[ "$w" -eq 764 ] || fail "client area $w wide, not 764"
# Its size is fixed: the window manager offers no maximising.
maximisable() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE; }
maximisable "$main" && fail "the main window can be maximised"

# The game plays itself to its end; "おわりです" is a second window of the same title.
for _ in $(seq 600); do grep -q 'game over' "$work/rig.log" && break; sleep 0.05; done
grep -q 'game over' "$work/rig.log" || fail "the game did not end"
box=$(window_named "$title" "$main")
read -r bl br bt bb <<<"$(extents "$box")"
read -r bx by bw bh <<<"$(client "$box")"
echo "game-over box: ${bw}x${bh}"
shot game-over-box
[ "$bw" -ge 250 ] || fail "the game-over box is $bw wide: its title is cut"
xdotool windowactivate --sync "$box" key --clearmodifiers Return

bonus=$(window_named "ぼーなす")
owner=$(xprop -id "$bonus" WM_TRANSIENT_FOR | awk '{print $NF}')
[ "$((owner))" -eq "$((main))" ] || fail "the final-bonus window is not owned by the main window ($owner)"
read -r fx fy fw fh <<<"$(client "$bonus")"
echo "final-bonus window: client ${fw}x${fh} at $fx,$fy"
[ "$fx" -eq 15 ] && [ "$fy" -eq 23 ] || fail "the final-bonus window is not at its place (15, 23)"
maximisable "$bonus" && fail "the final-bonus window can be maximised"

# A click on the main window, away from the final-bonus window: it must stay in front.
xdotool mousemove $((x + 700)) $((y + 500)) click 1
sleep 0.5
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
pos() { local i=0; for id in $stacking; do [ "$((id))" -eq "$(($1))" ] && echo $i; i=$((i + 1)); done; }
echo "stacking (bottom to top): $stacking"
shot after-click
[ "$(pos "$bonus")" -gt "$(pos "$main")" ] || fail "the final-bonus window went behind the main window"
xwininfo -id "$bonus" | grep -q IsViewable || fail "the final-bonus window is not shown"

# Enter in the final-bonus window, once its values are revealed, closes it like 閉じる.
sleep 1.5
xdotool windowactivate --sync "$bonus" key --clearmodifiers Return
gone "ぼーなす" || fail "Enter did not close the final-bonus window"
# ゲーム結果 comes in its place, owned by the main window, fixed in size, with the keys.
result=$(window_named "ゲーム結果")
owner=$(xprop -id "$result" WM_TRANSIENT_FOR | awk '{print $NF}')
[ "$((owner))" -eq "$((main))" ] || fail "ゲーム結果 is not owned by the main window ($owner)"
maximisable "$result" && fail "ゲーム結果 can be maximised"
active() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
for _ in $(seq 100); do [ "$(($(active)))" -eq "$((result))" ] && break; sleep 0.05; done
[ "$(($(active)))" -eq "$((result))" ] || fail "ゲーム結果 did not get the keys"
shot game-result
# Enter closes it; then S goes to START at once: the main window has the keys again.
xdotool key --clearmodifiers Return
gone "ゲーム結果" || fail "Enter did not close ゲーム結果"
sleep 0.3
xdotool key --clearmodifiers s
for _ in $(seq 100); do grep -q '^start' "$work/rig.log" && break; sleep 0.05; done
grep -q '^start' "$work/rig.log" || fail "S did not reach START after the final-bonus window closed"
shot after-start

# A fresh start with its own settings and the hint on; the rig deals one play and waits.
# Gone for good first: a slow exit (the sanitizers' build) must not leave its window to be
# taken for the new one's.
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
gone "$title" || fail "the first start's window outlived its program"
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$rig" 20 hint >"$work/hint-rig.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q '^waiting' "$work/hint-rig.log" && break; sleep 0.05; done
grep -q '^waiting' "$work/hint-rig.log" || fail "the play did not wait for Change"
main=$(window_named "$title")
hint=$(window_named "ヒント")
# A frame's left, top, right and bottom edges (right and bottom just past it).
frame() {
  local l r t b x y w h
  read -r l r t b <<<"$(extents "$1")"
  read -r x y w h <<<"$(client "$1")"
  echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
}
on_screen() {
  local fl ft fr fb
  read -r fl ft fr fb <<<"$(frame "$1")"
  [ "$fl" -ge 0 ] && [ "$ft" -ge 0 ] && [ "$fr" -le "$sw" ] && [ "$fb" -le "$sh" ]
}
apart() {
  local al at ar ab bl bt br bb
  read -r al at ar ab <<<"$(frame "$1")"
  read -r bl bt br bb <<<"$(frame "$2")"
  [ "$ar" -le "$bl" ] || [ "$br" -le "$al" ] || [ "$ab" -le "$bt" ] || [ "$bb" -le "$at" ]
}
# The place once reported, x 400, then back in the corner: the hint goes along each time.
for to in 400 0; do
  read -r l r t b <<<"$(extents "$main")"
  xdotool windowmove "$main" $((to + l)) "$t"
  placed=no
  for _ in $(seq 100); do
    read -r ml _ <<<"$(frame "$main")"
    if [ "$ml" -eq "$to" ] && on_screen "$hint" && apart "$hint" "$main"; then placed=yes; break; fi
    sleep 0.05
  done
  echo "main window frame at $to: hint frame $(frame "$hint"), main window frame $(frame "$main")"
  shot "hint-main-at-$to"
  [ "$placed" = yes ] || fail "with the main window at $to the hint is off the screen or over the main window"
done

# バージョン情報 from the right-click menu (its last entry): fixed in size, gone with Esc.
read -r x y w h <<<"$(client "$main")"
xdotool mousemove $((x + 100)) $((y + 450)) click 3
sleep 0.5
xdotool key --clearmodifiers Up Return
about=$(window_named "バージョン情報")
shot about
on_screen "$about" || fail "バージョン情報 runs off the screen"
maximisable "$about" && fail "バージョン情報 can be maximised"
xdotool windowactivate --sync "$about" key --clearmodifiers Escape
gone "バージョン情報" || fail "Esc did not close バージョン情報"

# A third start, its main window at the screen's right edge: START with the final-bonus window
# still open takes that window away at the deal, and ゲーム結果 comes whole on the screen,
# leaving the keys with the play.
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
gone "$title" || fail "the second start's window outlived its program"
XDG_CONFIG_HOME="$work/config-3" QT_QPA_PLATFORM=xcb "$rig" 20 >"$work/third-rig.log" 2>&1 &
pids+=($!)
main=$(window_named "$title")
for _ in $(seq 300); do
  read -r ml mt _ <<<"$(frame "$main")"
  [ "$ml" -eq 0 ] && [ "$mt" -eq 0 ] && break
  sleep 0.05
done
read -r l r t b <<<"$(extents "$main")"
read -r ml mt mr mb <<<"$(frame "$main")"
xdotool windowmove "$main" $((sw - (mr - ml) + l)) "$t"
for _ in $(seq 600); do grep -q 'game over' "$work/third-rig.log" && break; sleep 0.05; done
grep -q 'game over' "$work/third-rig.log" || fail "the third game did not end"
box=$(window_named "$title" "$main")
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_for "ぼーなす" 1
sleep 1.5
xdotool windowactivate --sync "$main" key --clearmodifiers s
for _ in $(seq 100); do grep -q '^start' "$work/third-rig.log" && break; sleep 0.05; done
grep -q '^start' "$work/third-rig.log" || fail "S did not reach START with the final-bonus window open"
result=$(window_named "ゲーム結果")
sleep 0.5
shot game-result-during-a-play
echo "ゲーム結果 frame $(frame "$result"), main window frame $(frame "$main")"
on_screen "$result" || fail "ゲーム結果 runs off the screen"
[ "$(($(active)))" -eq "$((main))" ] || fail "ゲーム結果 took the keys from the play ($(active))"
echo "PASS"
