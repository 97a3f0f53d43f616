#!/usr/bin/env bash
# The desktop files, checked as a desktop would read them.
#
#   desktop_integration.sh validate SOURCE_DIR             the files in dist/ pass the
#       freedesktop validators (exit 77, skipped, when neither validator is installed)
#   desktop_integration.sh install BUILD_DIR WITH_UI BINDIR   cmake --install into a scratch
#       prefix puts the programs (in BINDIR), their manual pages, the launcher, the metainfo,
#       the icon, the copyright file and the changelog where a desktop and Debian find them,
#       and the launcher's Exec (a full path) and Icon name what was installed
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

id=jp.ayaboshi.CardGame

validate() {
  local dist=$1/dist ran=0
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$dist/$id.desktop" || fail "desktop-file-validate $id.desktop"
    echo "desktop-file-validate: $id.desktop ok"
    ran=1
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$dist/$id.metainfo.xml" || fail "appstreamcli validate $id.metainfo.xml"
    ran=1
  fi
  if ((!ran)); then
    echo "neither desktop-file-validate nor appstreamcli is installed"
    exit 77
  fi
}

install_tree() {
  local build=$1 with_ui=$2 bindir=$3 prefix
  prefix=$(mktemp -d)
  # shellcheck disable=SC2064  # the scratch folder's name, fixed now
  trap "rm -rf '$prefix'" EXIT
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

  local expected=(
    "$bindir/ayaboshi-sim"
    share/man/man6/ayaboshi-sim.6.gz
    share/doc/ayaboshi/copyright
    share/doc/ayaboshi/changelog.gz
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
  )
  if [[ $with_ui == ON ]]; then expected+=("$bindir/ayaboshi" share/man/man6/ayaboshi.6.gz); fi
  for f in "${expected[@]}"; do
    [[ -f $prefix/$f ]] || fail "not installed: $f"
  done
  for f in "${expected[@]}"; do
    if [[ $f == *.gz ]]; then gzip -t "$prefix/$f" || fail "not gzip: $f"; fi
  done
  for f in "$bindir/ayaboshi" "$bindir/ayaboshi-sim"; do
    if [[ -e $prefix/$f && ! -x $prefix/$f ]]; then fail "not executable: $f"; fi
  done
  # Tools for making the README's pictures stay in the build tree.
  [[ ! -e $prefix/$bindir/ayaboshi-screenshots ]] || fail "ayaboshi-screenshots was installed"

  local desktop=$prefix/share/applications/$id.desktop
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ $exec == "$prefix/$bindir/ayaboshi" ]] || fail "Exec=$exec is not the full path of the installed game"
  [[ $with_ui != ON || -x $exec ]] || fail "Exec=$exec is not an installed program"
  [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon has no installed icon"
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is not SVG"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
  grep -q "<binary>${exec##*/}</binary>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not provide $exec"
  echo "installed: ${expected[*]}"
}

case ${1:-} in
  validate) validate "$2" ;;
  install) install_tree "$2" "$3" "$4" ;;
  *) fail "usage: desktop_integration.sh validate SOURCE_DIR | install BUILD_DIR WITH_UI BINDIR" ;;
esac
