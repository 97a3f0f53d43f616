#!/usr/bin/env bash
# Window benchmark: the game window against a bare Qt Widgets window of the same size, side by
# side, on the offscreen platform and under Xvfb. Prints medians and the ratios game / bare
# window; tick lateness is pooled over every run's played game.
#
#   bench/window/run.sh [RUNS]        RUNS defaults to 5; each game run plays a whole game (~1 min)
#
# Start-up is measured apart, STARTS times each (default 21), the two programs taking turns:
# single starts on a shared machine vary by tens of percent. Their ratio is also given as the
# median of each pair's ratio, which a drift in the machine's speed between pairs moves less
# than it moves the two medians. Environment: BUILD_DIR (default
# build-bench, configured by the bench preset of CMakePresets.json: Release,
# AYABOSHI_BUILD_BENCH=ON), PLATFORMS (default "offscreen xvfb"), STARTS, IDLE_SECONDS
# (default 10), PLAY=0 (no game played: no roulette or tick figures for the game, but quick),
# XVFB_DISPLAY=N (the one display number to use, on a machine where others run their own Xvfb),
# SPEED=1|2|4 (the game's 速度 for the played game, default 1 whatever the player's settings say:
# at 4 a game takes a quarter of the time, and tick lateness is still in real ms).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-5}
build=${BUILD_DIR:-$root/build-bench}
platforms=${PLATFORMS:-offscreen xvfb}
idle=${IDLE_SECONDS:-10}
starts=${STARTS:-21}
speed=${SPEED:-1}
game_args=(--speed "$speed")
[[ ${PLAY:-1} == 0 ]] && game_args+=(--no-play)

# Qt, CMake and Xvfb, as a normal build has them (installed if missing).
"$root/scripts/install-packages.sh"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset bench -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target ayaboshi-window-probe ayaboshi-bare-window >/dev/null
game=$build/bench/window/ayaboshi-window-probe
bare=$build/bench/window/ayaboshi-bare-window

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
cd "$work"  # a finished game would write kekka.txt here

start_xvfb() {
  local n
  for n in ${XVFB_DISPLAY:-$(seq 90 250)}; do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [[ -S /tmp/.X11-unix/X$n ]] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
  done
  echo "run.sh: could not start Xvfb" >&2
  return 1
}

# One run of one program: the start stamp is taken in the child right before exec. Start-up
# figures come only from the runs that measure start-up alone.
measure() {
  local platform=$1 name=$2 program=$3
  shift 3
  ( t0=$EPOCHREALTIME; exec "$program" --t0 "$t0" --idle "$idle" "$@" ) >"$work/out" 2>>"$work/stderr.log"
  local keep='!/^startup/'
  [[ " $* " == *" --first-frame "* ]] && keep='/^startup/'
  awk -v p="$platform" -v n="$name" "NF == 2 && $keep"' { print p "\t" n "\t" $1 "\t" $2 }' \
    "$work/out" >>"$work/results"
  # Start-ups and the roulette also by pair: the two programs run back to back share the
  # machine's mood.
  awk -v p="$platform" -v n="$name" -v i="$pair" "NF == 2 && $keep"' && /^(startup|roulette_cpu_pct)/ { print p "\t" n "\t" $1 "\t" $2 "\t" i }' \
    "$work/out" >>"$work/pairs"
}

: >"$work/results"
: >"$work/pairs"
for platform in $platforms; do
  case $platform in
    offscreen) export QT_QPA_PLATFORM=offscreen ;;
    xvfb) export QT_QPA_PLATFORM=xcb; start_xvfb ;;
    *) echo "run.sh: unknown platform $platform" >&2; exit 2 ;;
  esac
  echo "$platform: $starts starts each" >&2
  for i in $(seq "$starts"); do
    pair=$platform-$i
    if (( i % 2 )); then
      measure "$platform" bare "$bare" --first-frame; measure "$platform" game "$game" --first-frame
    else
      measure "$platform" game "$game" --first-frame; measure "$platform" bare "$bare" --first-frame
    fi
  done
  for i in $(seq "$runs"); do
    echo "$platform run $i/$runs" >&2
    pair=$platform-run-$i
    # Alternate the order so that a drift in the machine's load hits both alike.
    if (( i % 2 )); then
      measure "$platform" bare "$bare"; measure "$platform" game "$game" "${game_args[@]}"
    else
      measure "$platform" game "$game" "${game_args[@]}"; measure "$platform" bare "$bare"
    fi
  done
  if [[ $platform == xvfb ]]; then
    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
  fi
done

sort -t$'\t' -k1,1 -k2,2 -k3,3 -k4,4g "$work/results" |
  awk -F'\t' -v runs="$runs" -v starts="$starts" -v idle="$idle" -v platforms="$platforms" -v speed="$speed" '
  { k = $1 SUBSEP $2 SUBSEP $3; n[k]++; v[k, n[k]] = $4 }
  function med(p, prog, key,   k, c) {
    k = p SUBSEP prog SUBSEP key; c = n[k]
    if (c == 0) return ""
    return c % 2 ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2
  }
  function pct(p, prog, key, q,   k, c, r) {
    k = p SUBSEP prog SUBSEP key; c = n[k]
    if (c == 0) return ""
    r = int(q * c); if (r < q * c) r++; if (r < 1) r = 1
    return v[k, r]
  }
  function row(p, what, g, b, scale, fmt,   ratio) {
    ratio = (g != "" && b != "" && b > 0) ? sprintf("%.2f", g / b) : "-"
    line(p, what, g == "" ? "-" : sprintf(fmt, g / scale), b == "" ? "-" : sprintf(fmt, b / scale), ratio)
  }
  function line(p, what, g, b, ratio) {
    printf "| %-9s | %-38s | %17s | %9s | %9s |\n", p, what, g, b, ratio
  }
  function ticks(p, key, name,   c) {
    c = n[p SUBSEP "game" SUBSEP key]
    if (c == 0) return
    line(p, name " late p50/p99/max, ms", sprintf("%.2f/%.2f/%.2f", pct(p, "game", key, 0.5), pct(p, "game", key, 0.99), pct(p, "game", key, 1)), "-", "-")
    line(p, name " ticks measured", c, "-", "-")
  }
  END {
    printf "Medians: start-up of %d starts each, the rest of %d runs each (tick lateness: every tick\n", starts, runs
    printf "of every run pooled, in real ms); idle = %d s; the game played at speed x%d.\n\n", idle, speed
    line("platform", "measure", "game", "bare", "game/bare")
    printf "|-----------|----------------------------------------|-------------------|-----------|-----------|\n"
    np = split(platforms, ps, " ")
    for (i = 1; i <= np; i++) {
      p = ps[i]
      row(p, "start-up to first frame (ms)", med(p, "game", "startup_ms"), med(p, "bare", "startup_ms"), 1, "%.1f")
      row(p, "CPU time to first frame (ms)", med(p, "game", "startup_cpu_ms"), med(p, "bare", "startup_cpu_ms"), 1, "%.1f")
      row(p, "peak RSS at idle (MiB)", med(p, "game", "rss_kb"), med(p, "bare", "rss_kb"), 1024, "%.1f")
      row(p, "idle CPU over " idle " s (ms)", med(p, "game", "idle_cpu_ms"), med(p, "bare", "idle_cpu_ms"), 1, "%.2f")
      row(p, "idle wake-ups over " idle " s", med(p, "game", "idle_wakeups"), med(p, "bare", "idle_wakeups"), 1, "%.0f")
      row(p, "CPU, roulette at 20 ms (% of a core)", med(p, "game", "roulette_cpu_pct"), med(p, "bare", "roulette_cpu_pct"), 1, "%.2f")
      row(p, "wake-ups/s, roulette at 20 ms", med(p, "game", "roulette_wakeups_per_s"), med(p, "bare", "roulette_wakeups_per_s"), 1, "%.1f")
      row(p, "peak RSS after a whole game (MiB)", med(p, "game", "game_rss_kb"), "", 1024, "%.1f")
      ticks(p, "tick_deal_ms", "Timer1 (deal, 500 ms)")
      ticks(p, "tick_light_ms", "Timer16 (roulette)")
    }
  }'
# The same start-ups and roulettes, as the median of each pair's ratio game / bare: steadier
# than the ratio of the two medians when the machine's speed drifts between pairs.
printf '\nThe median of the pairs'"'"' ratios game / bare (each pair run back to back; %s start-ups, %s runs):\n' "$starts" "$runs"
awk -F'\t' '{ v[$1 SUBSEP $3 SUBSEP $5 SUBSEP $2] = $4; k[$1 SUBSEP $3] = 1; i[$1 SUBSEP $3 SUBSEP $5] = 1 }
  END {
    name["startup_ms"] = "start-up to first frame"; name["startup_cpu_ms"] = "CPU time to first frame"
    name["roulette_cpu_pct"] = "CPU, roulette at 20 ms"
    for (pk in k) {
      n = 0
      for (ik in i) {
        split(ik, a, SUBSEP)
        if (a[1] SUBSEP a[2] != pk) continue
        g = v[ik SUBSEP "game"]; b = v[ik SUBSEP "bare"]
        if (g != "" && b > 0) r[++n] = g / b
      }
      for (x = 2; x <= n; x++) { t = r[x]; y = x - 1; while (y > 0 && r[y] > t) { r[y + 1] = r[y]; y-- } r[y + 1] = t }
      m = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
      split(pk, a, SUBSEP)
      printf "| %-9s | %-38s | %9.2f |\n", a[1], name[a[2]], m
    }
  }' "$work/pairs" | sort -t'|' -k2,2 -k3,3r
if grep -q "^[a-z]*	game	game_over	0" "$work/results"; then
  echo "warning: a game run gave up before its game ended" >&2
fi
