#!/usr/bin/env bash
# Installs the Debian packages that building and testing the game need (for the test with a
# screen reader, Orca and the accessibility bus), and any named on the command line (what an
# optional script needs besides), skipping those already installed, so that a second run is
# quick. Runs as root or through sudo.
#
#   scripts/install-packages.sh [PACKAGE...]
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
          qt6-translations-l10n libqt6sql6-sqlite libgtest-dev libgmock-dev fonts-ipafont-gothic desktop-file-utils appstream
          binutils util-linux xvfb openbox xdotool x11-utils clang-format
          orca at-spi2-core dbus-daemon "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
