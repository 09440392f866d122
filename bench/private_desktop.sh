# Sourced by the bench scripts, with $display set: a private X desktop with
# picom on $display, a scratch folder $work that also holds the program's
# settings and data (XDG_CONFIG_HOME, XDG_DATA_HOME), and on exit the program
# ($app_pid), the desktop and $work are gone.
#   start_desktop WIDTHxHEIGHT   starts Xvfb and picom (x_pid, comp_pid) and exports DISPLAY
#   stop_desktop                 ends both
#   median N...                  the median of the numbers given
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
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

work=$(mktemp -d)
# The program keeps its settings and its bus activation file there, not in
# the user's own.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
private_desktop_cleanup() { kill "${app_pid:-}" 2>/dev/null || true; stop_desktop; rm -rf "$work"; }
trap private_desktop_cleanup EXIT
