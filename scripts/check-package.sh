#!/usr/bin/env bash
# Checks the Debian package with lintian (any error or warning fails; info tags are shown, and
# fail too), installs it with apt (which fetches its dependencies), checks the files it brings,
# runs the installed ayaboshi-sim, starts the installed game for a few seconds on the offscreen
# platform (and under Xvfb when there is one), then removes the package again.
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

# Debian's own checker: errors, warnings and info tags all fail (pedantic and experimental
# tags are not asked for). Overrides, each with its reason, are in dist/debian/lintian-overrides.
if ! command -v lintian >/dev/null; then
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends lintian
fi
echo "== lintian --display-info --show-overrides $(basename "$deb")"
lintian --fail-on none --display-info --show-overrides "$deb" >"$work/lintian" 2>"$work/lintian.err" ||
  { cat "$work/lintian" "$work/lintian.err" >&2; fail "lintian could not check the package"; }
cat "$work/lintian"
if grep -q '^[EWI]: ' "$work/lintian"; then fail "lintian raised tags"; fi
echo "ok: no error, warning or info tag"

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
for f in /usr/games/ayaboshi /usr/games/ayaboshi-sim \
         /usr/share/man/man6/ayaboshi.6.gz /usr/share/man/man6/ayaboshi-sim.6.gz \
         /usr/share/doc/ayaboshi/copyright /usr/share/doc/ayaboshi/changelog.gz \
         /usr/share/applications/jp.ayaboshi.CardGame.desktop \
         /usr/share/metainfo/jp.ayaboshi.CardGame.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/jp.ayaboshi.CardGame.svg; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
  [[ -f $f ]] || fail "$f is not installed"
  echo "ok $f"
done

# The launcher must start what was installed, whatever the session's PATH.
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' /usr/share/applications/jp.ayaboshi.CardGame.desktop)
[[ $exec == /usr/games/ayaboshi && -x $exec ]] || fail "the launcher's Exec=$exec is not the installed game"
echo "ok Exec=$exec"

echo "== --version, and the manual pages' titles"
for program in ayaboshi ayaboshi-sim; do
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "/usr/games/$program" --version) ||
    fail "$program --version"
  [[ $version == "$program $(dpkg-deb --field "$deb" Version)" ]] || fail "$program --version printed: $version"
  title=$(MANWIDTH=80 man -l "/usr/share/man/man6/$program.6.gz" 2>&1 | head -n 1)
  grep -qi "^$program(6)" <<<"$title" || fail "the manual page of $program reads: $title"
  echo "ok $version; man: $title"
done

echo "== ayaboshi-sim odds | head"
/usr/games/ayaboshi-sim odds >"$work/odds" || fail "ayaboshi-sim odds exited with $?"
head -n 5 "$work/odds"
[[ -s $work/odds ]] || fail "ayaboshi-sim odds printed nothing"

# The game has no way to quit by itself: staying up until killed (timeout's 124) is success.
start_game() {
  local rc=0
  (cd "$work" && "$@" timeout 3 /usr/games/ayaboshi) >"$work/game.log" 2>&1 || rc=$?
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
/usr/games/ayaboshi >game.log 2>&1 &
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
