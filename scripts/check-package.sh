#!/usr/bin/env bash
# Installs the Debian package with apt (which fetches its dependencies), checks the files it
# brings, runs the installed ayaboshi-sim, starts the installed game for a few seconds on the
# offscreen platform (and under Xvfb when there is one), then removes the package again.
#
#   scripts/check-package.sh [PACKAGE.deb]    default: the newest build-package/ayaboshi_*.deb
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deb=${1:-$(ls -t "$top"/build-package/ayaboshi_*.deb 2>/dev/null | head -n 1)}
if [[ -z $deb || ! -f $deb ]]; then
  echo "check-package.sh: no package; run scripts/package.sh first" >&2
  exit 2
fi
deb=$(realpath "$deb")  # apt takes a file only by a path with a slash

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    echo "== apt-get remove -y ayaboshi"
    "${as_root[@]}" apt-get remove -y -q ayaboshi >/dev/null && echo "removed"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every dependency must come from the Debian archive, not only from what this machine has.
echo "== Depends: each from the archive"
IFS=',' read -ra groups <<<"$(dpkg-deb --field "$deb" Depends)"
for group in "${groups[@]}"; do
  found=
  IFS='|' read -ra alternatives <<<"$group"
  for alternative in "${alternatives[@]}"; do
    name=$(awk '{print $1}' <<<"$alternative")
    policy=$(apt-cache policy "$name" 2>/dev/null)
    if grep -q 'Candidate: [^(]' <<<"$policy"; then found=$name; break; fi
  done
  [[ -n $found ]] || fail "no candidate in apt's sources for:$group"
  echo "ok $found ($group )"
done

echo "== apt-get install -y $deb"
"${as_root[@]}" apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
installed=1
dpkg-query -W -f='${Package} ${Version} ${Status}\n' ayaboshi

echo "== dpkg -L ayaboshi"
dpkg -L ayaboshi >"$work/files"
for f in /usr/bin/ayaboshi /usr/bin/ayaboshi-sim \
         /usr/share/applications/jp.ayaboshi.CardGame.desktop \
         /usr/share/metainfo/jp.ayaboshi.CardGame.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/jp.ayaboshi.CardGame.svg; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
  [[ -f $f ]] || fail "$f is not installed"
  echo "ok $f"
done

echo "== ayaboshi-sim odds | head"
/usr/bin/ayaboshi-sim odds >"$work/odds" || fail "ayaboshi-sim odds exited with $?"
head -n 5 "$work/odds"
[[ -s $work/odds ]] || fail "ayaboshi-sim odds printed nothing"

# The game has no way to quit by itself: staying up until killed (timeout's 124) is success.
start_game() {
  local rc=0
  (cd "$work" && "$@" timeout 3 /usr/bin/ayaboshi) >"$work/game.log" 2>&1 || rc=$?
  if ((rc != 124)); then
    cat "$work/game.log" >&2
    fail "the installed ayaboshi ended with status $rc before it was stopped"
  fi
  echo "ok: up for 3 s, stopped by timeout (status 124)"
}
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
echo "== QT_QPA_PLATFORM=offscreen timeout 3 ayaboshi"
QT_QPA_PLATFORM=offscreen start_game
if command -v xvfb-run >/dev/null; then
  echo "== xvfb-run timeout 3 ayaboshi"
  QT_QPA_PLATFORM=xcb start_game xvfb-run -a
  if command -v xdotool >/dev/null && command -v xwininfo >/dev/null; then
    # On a display, the window itself: mapped and viewable under its Japanese title.
    echo "== xvfb-run: the installed game's window"
    cat >"$work/window.sh" <<'INNER'
cd "$1" || exit 1
/usr/bin/ayaboshi >game.log 2>&1 &
game=$!
id=$(timeout 10 xdotool search --sync --name '^綾星カードゲーム$' | head -n 1)
state=$( [ -n "$id" ] && xwininfo -id "$id" | awk -F': *' '/Map State/ {print $2}')
kill "$game" 2>/dev/null; wait "$game" 2>/dev/null
echo "window ${id:-none}: ${state:-not found}"
[ "$state" = IsViewable ]
INNER
    QT_QPA_PLATFORM=xcb xvfb-run -a bash "$work/window.sh" "$work" || fail "no viewable game window"
  fi
fi
echo "package check passed"
