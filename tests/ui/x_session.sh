# Sourced by the tests that drive the game's real windows: an X server (Xvfb) and openbox of
# their own. The caller defines $work (a folder for the logs), the array pids (what to end on
# exit) and fail MESSAGE.
#
#   start_x_session
# starts both and exports DISPLAY: $AYABOSHI_TEST_DISPLAY if set, else the first free display
# Xvfb finds. Their output goes to $work/xvfb.log and $work/openbox.log.

start_x_session() {
  local display fd
  if [ -n "${AYABOSHI_TEST_DISPLAY:-}" ]; then
    # A server of a run just before may still be going away.
    for _ in $(seq 50); do [ -e "/tmp/.X${AYABOSHI_TEST_DISPLAY}-lock" ] || break; sleep 0.1; done
    Xvfb ":$AYABOSHI_TEST_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    display=$AYABOSHI_TEST_DISPLAY
    for _ in $(seq 50); do xdpyinfo -display ":$display" >/dev/null 2>&1 && break; sleep 0.1; done
  else
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <&"$fd" || fail "Xvfb did not start"
  fi
  export DISPLAY=":$display"
  xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
  echo "display $DISPLAY"

  # Started again if it gives up at once: on a machine where other X servers come and go, its
  # first connection has been refused now and then although the server answers.
  local tries
  for tries in 1 2 3; do
    openbox >>"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      wm_up && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.1
    done
    wm_up && break
  done
  wm_up || fail "openbox did not start"
}

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
