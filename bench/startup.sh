#!/usr/bin/env bash
# Whole-process figures on a 3840x2160 private X desktop with a compositor:
# time from start to the first frame (the window title carries the first
# measurement once the first frame is presented), and resident memory then
# and after a minute of drags (base and arm B, by bench/latency_probe).
# Usage: bench/startup.sh [build/program] [runs]   (PROBE: build/bin/latency_probe)
set -euo pipefail
program_dir=$(realpath "${1:-build/program}")
probe=$(realpath "${PROBE:-build/bin/latency_probe}")
runs=${2:-7}
display=:78
source "$(dirname "$0")/private_desktop.sh"
start_desktop 3840x2160
"$probe" --wait-for-compositor
cp -r "$program_dir" "$work/program"

times=(); rss=()
for _ in $(seq "$runs"); do
  rm -f "$work/program/Gyrolan.ini"
  start=$(date +%s%N)
  "$work/program/Gyrolan" >/dev/null 2>&1 & app_pid=$!
  until xdotool search --name '^Gyrolan ' >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  rss+=($(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status"))
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
done
echo "start to first frame, median of $runs: $(median "${times[@]}") ms  (all: ${times[*]})"
echo "resident memory after the first frame, median: $(( $(median "${rss[@]}") / 1024 )) MiB  (KiB: ${rss[*]})"

# A minute of drags; the first start above placed the centre here.
printf '[Options]\nHideSplash=1\nStickyAngle=0\n' > "$work/program/Gyrolan.ini"
"$work/program/Gyrolan" >/dev/null 2>&1 & app_pid=$!
until window=$(xdotool search --name '^Gyrolan ' 2>/dev/null | head -1) && [ -n "$window" ]; do sleep 0.05; done
sleep 0.5
"$probe" "$window" base 400 350 30 >/dev/null
"$probe" "$window" arm 400 350 30 >/dev/null
echo "resident memory after a minute of drags: $(( $(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status") / 1024 )) MiB"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
