#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building the game (scripts/install-packages.sh),
# then configures and builds it with a preset of CMakePresets.json. Packages already present
# are not installed again and a build already made is only brought up to date, so a second
# run is quick. Runs as root or through sudo.
#
#   scripts/setup.sh [CMAKE-OPTION...]
#       AYABOSHI_PRESET     the configure preset (default normal)
#       AYABOSHI_BUILD_DIR  the build folder (default the preset's: build/ for normal,
#                           build-PRESET/ for the others)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${AYABOSHI_PRESET:-normal}
if [[ $preset == normal ]]; then default_build=$top/build; else default_build=$top/build-$preset; fi
build=${AYABOSHI_BUILD_DIR:-$default_build}

"$top/scripts/install-packages.sh"
cmake --preset "$preset" -S "$top" -B "$build" "$@" >/dev/null
cmake --build "$build"
