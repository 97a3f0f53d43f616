#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-package/ (packages for building are
# installed by setup.sh), then cpack. Prints the path of the .deb; scripts/check-package.sh
# installs and tries it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${AYABOSHI_PACKAGE_DIR:-$top/build-package}

# No tests and no benchmark in a package build: only what gets installed.
AYABOSHI_BUILD_DIR=$build "$top/scripts/setup.sh" -DCMAKE_BUILD_TYPE=Release \
  -DAYABOSHI_BUILD_TESTS=OFF -DAYABOSHI_BUILD_BENCH=OFF
rm -f "$build"/ayaboshi_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ayaboshi_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends >&2
echo "$deb"
