#!/usr/bin/env bash
# Sets the game up (packages, build) and starts it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start the game from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
exec "${AYABOSHI_BUILD_DIR:-$top/build}/ui/ayaboshi"
