#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-package/ (the package preset; packages
# for building are installed by setup.sh) with Debian's hardening flags, the programs in
# /usr/games, then cpack. Prints the path of the .deb; scripts/check-package.sh checks it
# with lintian, then installs and tries it.
#
#   AYABOSHI_MAINTAINER='Name <address>' scripts/package.sh
#       the package's Maintainer field; by default the git identity of this tree
#       (git config user.name and user.email), and without either the script stops
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${AYABOSHI_PACKAGE_DIR:-$top/build-package}

maintainer=${AYABOSHI_MAINTAINER:-}
if [[ -z $maintainer ]]; then
  name=$(git -C "$top" config user.name || true)
  email=$(git -C "$top" config user.email || true)
  if [[ -n $name && -n $email ]]; then maintainer="$name <$email>"; fi
fi
if [[ -z $maintainer ]]; then
  echo "package.sh: no maintainer: set AYABOSHI_MAINTAINER='Name <address>' (or git config user.name/user.email)" >&2
  exit 2
fi

# dpkg-shlibdeps reads the library dependencies, with their least versions, off the binaries;
# dpkg-buildflags gives Debian's flags. Both come with dpkg-dev.
"$top/scripts/install-packages.sh" dpkg-dev

# The package preset of CMakePresets.json: no tests and no benchmark, only what gets installed,
# the programs in games/. The compiler and linker flags are Debian's own, with every hardening
# feature (fortified functions, stack protector, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
AYABOSHI_PRESET=package AYABOSHI_BUILD_DIR=$build "$top/scripts/setup.sh" \
  "-DAYABOSHI_PACKAGE_MAINTAINER=$maintainer" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
rm -f "$build"/ayaboshi_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ayaboshi_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends >&2
echo "$deb"
