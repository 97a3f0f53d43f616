#!/usr/bin/env bash
# --help, --version and mistakes on the command line of both programs: what goes to standard
# output or standard error, and the exit status; an answer that cannot be written (a full
# disk, a pipe with no reader) is an error too.
#
#   command_line.sh VERSION SIM [GAME]
set -uo pipefail

version=$1 sim=$2 game=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS STREAM PATTERN -- COMMAND...: exits with STATUS, PATTERN (grep -E) is on
# STREAM (out or err) and the other stream is empty.
expect() {
  local status=$1 stream=$2 pattern=$3
  shift 4
  local rc=0
  (cd "$work" && "$@") >"$work/out" 2>"$work/err" || rc=$?
  local other=err
  [[ $stream == out ]] || other=out
  local why=
  if ((rc != status)); then
    why="exit status $rc, not $status"
  elif ! grep -Eq -- "$pattern" "$work/$stream"; then
    why="no /$pattern/ on standard $stream"
  elif [[ -s $work/$other ]]; then
    why="standard $other is not empty"
  fi
  if [[ -n $why ]]; then
    echo "FAIL: $*: $why"
    sed 's/^/  out| /' "$work/out"
    sed 's/^/  err| /' "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: $*"
  fi
}

# unwritable COMMAND...: with standard output a full disk and then a pipe whose reader has
# gone, exits with 3 and says so on standard error.
unwritable() {
  local sink rc why
  for sink in full pipe; do
    rc=0
    if [[ $sink == full ]]; then
      (cd "$work" && "$@") >/dev/full 2>"$work/err" || rc=$?
    else
      # Opened for reading and writing first, so that opening it to write does not wait.
      rm -f "$work/fifo" && mkfifo "$work/fifo"
      exec {reader}<>"$work/fifo" {writer}>"$work/fifo"
      exec {reader}<&-
      (cd "$work" && "$@") >&"$writer" 2>"$work/err" || rc=$?
      exec {writer}>&-
    fi
    why=
    if ((rc != 3)); then
      why="exit status $rc, not 3"
    elif ! grep -q "output could not be written" "$work/err"; then
      why="no word of it on standard error"
    fi
    if [[ -n $why ]]; then
      echo "FAIL: $* >$sink: $why"
      sed 's/^/  err| /' "$work/err"
      failures=$((failures + 1))
    else
      echo "ok: $* >$sink"
    fi
  done
}

expect 0 out "^usage: ayaboshi-sim replay SCRIPT" -- "$sim" --help
expect 0 out "^usage: ayaboshi-sim replay SCRIPT" -- "$sim" -h
expect 0 out "^ayaboshi-sim $version\$" -- "$sim" --version
expect 0 out "^ayaboshi-sim $version\$" -- "$sim" -v
expect 2 err "^usage: ayaboshi-sim" -- "$sim"
expect 2 err "^usage: ayaboshi-sim" -- "$sim" --bogus
expect 2 err "^usage: ayaboshi-sim" -- "$sim" frobnicate
expect 2 err "^usage: ayaboshi-sim" -- "$sim" odds extra
expect 2 err "^usage: ayaboshi-sim" -- "$sim" --help extra
expect 2 err "usage: ayaboshi-sim stats" -- "$sim" stats --bogus
unwritable "$sim" --help
unwritable "$sim" --version

if [[ -n $game ]]; then
  # No display of any kind: every answer, a mistake's too, comes before Qt looks for one.
  nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
  expect 0 out "^Usage: .*ayaboshi \[options\]" -- "${nodisplay[@]}" "$game" --help
  expect 0 out "^Usage: .*ayaboshi \[options\]" -- "${nodisplay[@]}" "$game" -h
  expect 0 out "^ayaboshi $version\$" -- "${nodisplay[@]}" "$game" --version
  expect 0 out "^ayaboshi $version\$" -- "${nodisplay[@]}" "$game" -v
  expect 0 out "^ayaboshi $version\$" -- "${nodisplay[@]}" "$game" -platform offscreen --version
  expect 0 out "^ayaboshi $version\$" -- "${nodisplay[@]}" "$game" --style=fusion -reverse --version
  expect 2 err "^ayaboshi: Unknown option 'bogus'" -- "${nodisplay[@]}" "$game" --bogus
  expect 2 err "^ayaboshi: Unknown option 'x'" -- "${nodisplay[@]}" "$game" -x
  expect 2 err "^ayaboshi: Unexpected argument 'extra'" -- "${nodisplay[@]}" "$game" extra
  expect 2 err "^ayaboshi: Unexpected argument 'extra'" -- "${nodisplay[@]}" "$game" --help extra
  expect 2 err "^Usage: " -- "${nodisplay[@]}" "$game" -platform offscreen --bogus
  # Qt takes -platform's value only as the next argument, and wants one.
  expect 2 err "^ayaboshi: Unknown option 'platform'" -- "${nodisplay[@]}" "$game" -platform=offscreen
  expect 2 err "^ayaboshi: Unknown option 'platform'" -- "${nodisplay[@]}" "$game" -platform
  unwritable "${nodisplay[@]}" "$game" --help
  unwritable "${nodisplay[@]}" "$game" --version
  # The history from the command line, with no display, in a data folder of its own.
  history=("${nodisplay[@]}" XDG_DATA_HOME="$work/data")
  expect 0 out "^ゲーム数: 0\$" -- "${history[@]}" "$game" --history
  expect 0 out '"games": 0' -- "${history[@]}" "$game" --history --json
  expect 2 err "^ayaboshi: --json goes with --history" -- "${history[@]}" "$game" --json
  expect 2 err "^ayaboshi: --history and --export-csv" -- "${history[@]}" "$game" --history --export-csv x
  # A replay: a game counted back from the newest, and the file to write it to.
  expect 2 err "^ayaboshi: --export-replay wants a whole number" -- "${history[@]}" "$game" --export-replay 0 x
  expect 2 err "^ayaboshi: --export-replay wants a whole number" -- "${history[@]}" "$game" --export-replay -3 x
  expect 2 err "^ayaboshi: --export-replay wants a whole number" -- "${history[@]}" "$game" --export-replay one x
  expect 2 err "^ayaboshi: --export-replay needs the file" -- "${history[@]}" "$game" --export-replay 1
  expect 2 err "^ayaboshi: Unexpected argument 'y'" -- "${history[@]}" "$game" --export-replay 1 x y
  expect 2 err "^ayaboshi: --export-replay is a command of its own" -- "${history[@]}" "$game" --history \
    --export-replay 1 x
  expect 2 err "^ayaboshi: 成績にあるゲームは 0 ゲームで" -- "${history[@]}" "$game" --export-replay 1 replay.txt
  [[ ! -e $work/replay.txt ]] || { echo "FAIL: a replay of no game was written"; failures=$((failures + 1)); }
  expect 2 err "は通常のファイルではない" -- "${history[@]}" "$game" --export-replay 1 /dev/null
  rm -f "$work/fifo" && mkfifo "$work/fifo"
  expect 2 err "は通常のファイルではない" -- "${history[@]}" "$game" --export-csv "$work/fifo"
  expect 2 err "は通常のファイルではない" -- "${history[@]}" "$game" --export-csv /dev/null
  expect 2 err "は通常のファイルではない" -- "${history[@]}" "$game" --export-csv "$work"
  [[ -p $work/fifo ]] || { echo "FAIL: the FIFO was replaced"; failures=$((failures + 1)); }
  # A folder where the history file should be: nothing can be read, and the reason is given.
  mkdir -p "$work/folder-in-the-way/ayaboshi/history.sqlite"
  expect 1 err "^ayaboshi: 成績を読めません" -- "${nodisplay[@]}" XDG_DATA_HOME="$work/folder-in-the-way" "$game" \
    --history
  unwritable "${history[@]}" "$game" --history
  rc=0
  (cd "$work" && "${history[@]}" "$game" --export-csv games.csv) >"$work/out" 2>&1 || rc=$?
  if ((rc == 0)) && [[ ! -s $work/out ]] && head -1 "$work/games.csv" | grep -q "^ended_at_utc,record_kind,"; then
    echo "ok: $game --export-csv games.csv"
  else
    echo "FAIL: $game --export-csv games.csv: exit status $rc"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
  # With a display, mistakes are found just the same, and so is what Qt leaves once
  # QApplication has taken its own options out (the X11 plugin's options under another
  # plugin), still before any window.
  offscreen=(env QT_QPA_PLATFORM=offscreen)
  expect 2 err "^ayaboshi: Unknown option 'bogus'" -- "${offscreen[@]}" "$game" --bogus
  expect 2 err "^ayaboshi: Unknown option 'x'" -- "${offscreen[@]}" "$game" -x
  expect 2 err "^ayaboshi: Unexpected argument 'extra'" -- "${offscreen[@]}" "$game" extra
  expect 2 err "^Usage: " -- "${offscreen[@]}" "$game" -platform offscreen --bogus
  expect 2 err "^ayaboshi: Unknown option 'display'" -- "${offscreen[@]}" "$game" -display :0
  # Qt's own options are not mistakes: the game starts and stays up until stopped (124).
  rc=0
  (cd "$work" && env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" timeout 2 "$game" -platform offscreen) \
    >"$work/out" 2>&1 || rc=$?
  if ((rc == 124)); then
    echo "ok: $game -platform offscreen: up until stopped"
  else
    echo "FAIL: $game -platform offscreen: exit status $rc, not 124"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
fi

((failures == 0)) || { echo "$failures failed"; exit 1; }
