#!/usr/bin/env bash
# Runs a GoogleTest program as an ordinary user, for the cases that only hold for one (a
# read-only folder stops everyone but root). Started as root, as CI is, it drops to the user
# nobody with setpriv; a case that still skips fails the run, so none can pass by skipping.
#   run_unprivileged.sh PROGRAM [GTEST ARGS...]
set -euo pipefail
program=$1
shift
run=("$program" "$@")
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }
  # A copy where that user may run it, whatever the modes of the build tree's folders.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$program" "$work/"
  chmod 755 "$work"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all
       env TEST_TMPDIR=/tmp/ "$work/$(basename "$program")" "$@")
fi
status=0
output=$("${run[@]}" 2>&1) || status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then exit "$status"; fi
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "a case was skipped: it must run as an ordinary user"
  exit 1
fi
if ! grep -q '^\[  PASSED  \] [1-9]' <<<"$output"; then
  echo "no case ran"
  exit 1
fi
