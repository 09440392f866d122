# Sourced by the bench scripts: a private X desktop with picom on $display.
#   start_desktop WIDTHxHEIGHT   starts Xvfb and picom (x_pid, comp_pid) and exports DISPLAY
#   stop_desktop                 ends both
# The script's EXIT trap should call stop_desktop and end its own processes.
start_desktop() {
  Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 & x_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  picom --config /dev/null --backend xrender >/dev/null 2>&1 & comp_pid=$!
}
stop_desktop() {
  kill "${comp_pid:-}" "${x_pid:-}" 2>/dev/null || true
  wait "${comp_pid:-}" "${x_pid:-}" 2>/dev/null || true
}
