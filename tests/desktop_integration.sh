#!/usr/bin/env bash
# The desktop files, checked as a desktop would read them.
#
#   desktop_integration.sh validate SOURCE_DIR             the files in dist/ pass the
#       freedesktop validators (exit 77, skipped, when neither validator is installed)
#   desktop_integration.sh install BUILD_DIR WITH_UI       cmake --install into a scratch
#       prefix puts the programs, the launcher, the metainfo and the icon where a desktop
#       finds them, and the launcher's Exec and Icon name what was installed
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
  local build=$1 with_ui=$2 prefix
  prefix=$(mktemp -d)
  # shellcheck disable=SC2064  # the scratch folder's name, fixed now
  trap "rm -rf '$prefix'" EXIT
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

  local expected=(
    bin/ayaboshi-sim
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
  )
  if [[ $with_ui == ON ]]; then expected+=(bin/ayaboshi); fi
  for f in "${expected[@]}"; do
    [[ -f $prefix/$f ]] || fail "not installed: $f"
  done
  for f in bin/ayaboshi bin/ayaboshi-sim; do
    if [[ -e $prefix/$f && ! -x $prefix/$f ]]; then fail "not executable: $f"; fi
  done
  # Tools for making the README's pictures stay in the build tree.
  [[ ! -e $prefix/bin/ayaboshi-screenshots ]] || fail "ayaboshi-screenshots was installed"

  local desktop=$prefix/share/applications/$id.desktop
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ $with_ui != ON || -x $prefix/bin/$exec ]] || fail "Exec=$exec is not an installed program"
  [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon has no installed icon"
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is not SVG"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
  grep -q "<binary>$exec</binary>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not provide $exec"
  echo "installed: ${expected[*]}"
}

case ${1:-} in
  validate) validate "$2" ;;
  install) install_tree "$2" "$3" ;;
  *) fail "usage: desktop_integration.sh validate SOURCE_DIR | install BUILD_DIR WITH_UI" ;;
esac
