# Sourced by the bench scripts, with $work a scratch folder and pids an
# array of processes to end on exit:
#   start_free_xvfb WIDTHxHEIGHT   starts Xvfb on a display number no other
#                                  server holds (the server picks it), adds
#                                  it to pids and exports DISPLAY once it answers
start_free_xvfb() {
  : > "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
}
