#!/usr/bin/env bash
# Where a drag step's time goes inside the program at 3840x2160 under
# xcompmgr: the program runs with GYROLAN_TRACE_STEPS=1 while
# build/bin/latency_probe drags the base and then arm B, and each step's
# line (see src/platform/StepTrace.h) is summed up as median / 90th
# percentile, in microseconds, of: the whole step (event read to pixels
# flushed), the event handled, the frame started, and the frame itself
# (composed and pushed).
#
# Usage: bench/step_trace.sh [program_dir]   (default: build/program)
# Environment: PROBE (default build/bin/latency_probe), SECONDS_EACH (4),
# SIZE (3840x2160).
set -euo pipefail
. "$(dirname "$0")/free_display.sh"
dir=$(realpath "${1:-build/program}")
probe=$(realpath "${PROBE:-build/bin/latency_probe}")
size=${SIZE:-3840x2160}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$dir" "$work/p"
printf '[Options]\nHideSplash=1\nStickyAngle=0\nLoupe=0\n' > "$work/p/Gyrolan.ini"

start_free_xvfb "$size"
xcompmgr >/dev/null 2>&1 & pids+=($!)
"$probe" --wait-for-compositor
GYROLAN_TRACE_STEPS=1 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$work/p/Gyrolan" >/dev/null 2>"$work/trace" & pids+=($!)
window=
for _ in $(seq 400); do window=$(xdotool search --onlyvisible --name '^Gyrolan ' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
[ -n "$window" ] || { echo "step_trace: the program did not show" >&2; exit 1; }
sleep 1.5

# The median and the 90th percentile of column $1 of the step lines.
quantiles() { grep -a '^step ' "$work/trace" | awk -v c="$1" '{print $c}' | sort -g |
  awk '{a[NR]=$1} END {if (NR) printf "%5d / %5d", a[int((NR+1)/2)], a[int(NR*0.9+0.5)]; else printf "    - /     -"}'; }

printf '%-5s %-15s %-7s %-17s %-17s %-17s %s\n' drag "probe (ms)" steps "whole step (us)" "event handled" "frame started" "frame (composed, pushed)"
for what in base arm; do
  : > "$work/trace"
  read -r med p90 _ < <("$probe" "$window" "$what" 400 350 "${SECONDS_EACH:-4}")
  printf '%-5s %5.2f / %5.2f   %-7s %-17s %-17s %-17s %s\n' "$what" "$med" "$p90" "$(grep -ac '^step ' "$work/trace")" \
    "$(quantiles 2)" "$(quantiles 3)" "$(quantiles 4)" "$(quantiles 5)"
done
