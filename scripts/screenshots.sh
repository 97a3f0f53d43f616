#!/usr/bin/env bash
# Remakes the README's pictures from the real windows, drawn offscreen: a seeded game held
# mid-play, its result, the final-bonus window after its reveal, 成績 (with judged games at
# 100 % and 200 % too), and a sheet of every card.
# Sets up (packages, build) first, like play.sh.
#
#   scripts/screenshots.sh [OUTDIR]                    default: docs/screenshots
#   QT_SCALE_FACTOR=2 scripts/screenshots.sh /tmp/x2   the same at 200 %, to look at
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$top/docs/screenshots}

if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

"$top/scripts/setup.sh"
shots=${AYABOSHI_BUILD_DIR:-$top/build}/tools/screenshots/ayaboshi-screenshots
# A screen larger than the offscreen default: 成績 shows at its own size, at 200 % too.
screen="offscreen:configfile=$top/tools/screenshots/screen_2560x1600.json"
QT_QPA_PLATFORM=$screen "$shots" "$out"
if [ -z "${QT_SCALE_FACTOR:-}" ]; then
  # 成績 with judged games, ゲーム結果 and the first start's tip at 200 % as well, beside the
  # pictures at 100 %.
  x2=$(mktemp -d)
  QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=$screen "$shots" "$x2" >/dev/null
  cp "$x2/stats-judged@2x.png" "$x2/game-result@2x.png" "$x2/first-start-tip@2x.png" "$out/"
  rm -rf "$x2"
fi
