#!/usr/bin/env bash
# How long reading the desktop beneath the protractor takes in the running
# program, and how long the protractor is gone from the screen meanwhile, on
# private X desktops of 1920x1080 and 3840x2160 with a compositor (picom):
# the loupe's readings during base drags of 300 px (beneath the protractor
# at the start, ahead of it as it moves), and the edge fit's reading of the
# band along an arm (key E). The program reports each reading
# when GYROLAN_TRACE_READS is set.
# Usage: bench/desktop_read.sh [build/program] [drags]   (needs xvfb, picom, xdotool, x11-utils)
set -euo pipefail
program_dir=$(realpath "${1:-build/program}")
drags=${2:-9}
display=:79
source "$(dirname "$0")/private_desktop.sh"
field() { grep "$1" "$work/trace" | sed -E "s/.* in ([0-9.]+) ms, the protractor hidden for ([0-9.]+) ms.*/\\$2/"; }

for size in 1920x1080 3840x2160; do
  start_desktop "$size"
  sleep 1
  rm -rf "$work/program"; cp -r "$program_dir" "$work/program"
  # The shipped skin's centre lands at (400, 350).
  printf '[Options]\nHideSplash=1\nFirstTime=0\nX=200\nY=150\n' > "$work/program/Gyrolan.ini"
  GYROLAN_TRACE_READS=1 "$work/program/Gyrolan" >/dev/null 2>"$work/trace" & app_pid=$!
  until xdotool search --name '^Gyrolan ' >/dev/null 2>&1; do sleep 0.05; done
  sleep 1
  for _ in $(seq "$drags"); do
    # The base 300 px to the right and back, 30 px a step.
    xdotool mousemove 280 350 mousedown 1
    for x in $(seq 283 30 583); do xdotool mousemove "$x" 350; sleep 0.03; done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.8
    xdotool mousedown 1
    for x in $(seq 553 -30 283) 280; do xdotool mousemove "$x" 350; sleep 0.03; done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.8
    xdotool key e
    sleep 0.3
  done
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  stop_desktop
  beneath='beneath read for the loupe'
  echo "$size: loupe, first picture: read $(median $(field "$beneath" 1)) ms, protractor gone" \
       "$(median $(field "$beneath" 2)) ms (medians of $(field "$beneath" 1 | wc -l) in $((2 * drags)) drags;" \
       "longest gone $(field "$beneath" 2 | sort -g | tail -1) ms)"
  ahead=$(grep 'ahead of the protractor' "$work/trace" | sed -E 's/.* in ([0-9.]+) ms.*/\1/' || true)
  echo "$size: loupe, read ahead of the moving protractor: $(printf '%s' "$ahead" | grep -c . || true) times," \
       "median $(median $ahead) ms, longest $(printf '%s\n' $ahead | sort -g | tail -1) ms"
  fitted=$(grep 'fitted in' "$work/trace" | sed -E 's/.* fitted in ([0-9.]+) ms.*/\1/')
  echo "$size: edge fit, band along arm A: read $(median $(field fit 1)) ms, protractor gone $(median $(field fit 2)) ms," \
       "fitted in $(median $fitted) ms (medians of $(field fit 1 | wc -l); longest gone" \
       "$(field fit 2 | sort -g | tail -1) ms, longest fit $(printf '%s\n' $fitted | sort -g | tail -1) ms)"
done
