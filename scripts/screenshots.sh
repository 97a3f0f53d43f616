#!/usr/bin/env bash
# Remakes the README's pictures from the real windows, drawn offscreen: a seeded game held
# mid-play, its result, the final-bonus window after its reveal, and a sheet of every card.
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
QT_QPA_PLATFORM=offscreen "${AYABOSHI_BUILD_DIR:-$top/build}/ui/ayaboshi-screenshots" "$out"
# ゲーム結果 at 200 % as well, for screens that draw at twice the pixels.
twice=$(mktemp -d)
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "${AYABOSHI_BUILD_DIR:-$top/build}/ui/ayaboshi-screenshots" "$twice" >/dev/null
cp "$twice/game-result@2x.png" "$out/"
rm -rf "$twice"
