#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-package/ (packages for building are
# installed by setup.sh), then cpack. Prints the path of the .deb; scripts/check-package.sh
# installs and tries it.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${AYABOSHI_PACKAGE_DIR:-$top/build-package}

# dpkg-shlibdeps reads the library dependencies, with their least versions, off the binaries.
if ! command -v dpkg-shlibdeps >/dev/null; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends dpkg-dev
fi

# No tests and no benchmark in a package build: only what gets installed.
AYABOSHI_BUILD_DIR=$build "$top/scripts/setup.sh" -DCMAKE_BUILD_TYPE=Release \
  -DAYABOSHI_BUILD_TESTS=OFF -DAYABOSHI_BUILD_BENCH=OFF
rm -f "$build"/ayaboshi_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ayaboshi_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends >&2
echo "$deb"
