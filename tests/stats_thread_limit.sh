#!/usr/bin/env bash
# stats under a limit on threads: --jobs far over what a machine could run plays on a few
# threads a core, and a thread that cannot start is an error (status 2, said on standard
# error, nothing on standard output), not an abort. The limit is RLIMIT_NPROC, which root
# does not feel: started as root the simulator runs as a user id of its own (so that no
# other process counts against the limit), otherwise in a user namespace of its own.
#   stats_thread_limit.sh SIM
set -uo pipefail
sim=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy where that user may run it, whatever the modes of the build tree's folders.
cp "$sim" "$work/"
chmod 755 "$work"
sim="$work/$(basename "$sim")"
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is missing (util-linux)"; exit 1; }
  uid=$((2000000000 + $$))
  alone=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --inh-caps=-all)
elif unshare --user true 2>/dev/null; then
  alone=(unshare --user)
else
  echo "neither root nor allowed a user namespace: no limit of threads to run under"
  exit 77
fi
failures=0

# limited THREADS STATUS PATTERN ARGS...: under a limit of THREADS tasks, stats ARGS exits
# with STATUS and standard error matches PATTERN (grep -E); standard output is empty unless
# the run succeeded.
limited() {
  local threads=$1 status=$2 pattern=$3
  shift 3
  local rc=0
  (cd "$work" && "${alone[@]}" prlimit --nproc="$threads" "$sim" stats "$@") >"$work/out" 2>"$work/err" </dev/null ||
    rc=$?
  local why=
  if ((rc != status)); then
    why="exit status $rc, not $status"
  elif ! grep -Eq -- "$pattern" "$work/err"; then
    why="no /$pattern/ on standard error"
  elif ((status != 0)) && [[ -s $work/out ]]; then
    why="standard output is not empty"
  fi
  if [[ -n $why ]]; then
    echo "FAIL: --nproc=$threads stats $*: $why"
    sed 's/^/  err| /' "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: --nproc=$threads stats $*"
  fi
}

# As many threads as the cap, and the one that starts them.
cap=$((4 * $(getconf _NPROCESSORS_ONLN)))
limited $((cap + 1)) 0 "playing on $cap\$" --games $((2 * cap)) --jobs 100000
# Room for two: the third of four cannot start (or a later one, should the second have
# played every game and ended first).
limited 2 2 "^stats: thread [34] of 4 could not start .*; try fewer --jobs\$" --games 4000 --jobs 4
limited 2 2 "could not start" --games 4000 --jobs 4 --check --json

((failures == 0)) || { echo "$failures failed"; exit 1; }
