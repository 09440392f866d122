#!/usr/bin/env bash
# How long reading the desktop beneath the protractor takes in the running
# program, and how long the protractor is gone from the screen meanwhile, on
# private X desktops of 1920x1080 and 3840x2160 with a compositor (picom):
# the loupe's readings during base drags of 300 px (beneath the protractor
# at the start, ahead of it as it moves), and the edge fit's reading of the
# band along an arm (key E) with the fit itself, and the square around the
# centre for the corner fit (key V). The program reports each
# reading when GYROLAN_TRACE_READS is set.
# Usage: bench/desktop_read.sh [program_dir ...]   (default build/program; needs xvfb, picom, xdotool, x11-utils)
# With several program folders (say, before and after a change) each desktop
# measures them in turn, so that both see the same machine load.
# Environment: DRAGS (default 9): pairs of drags (out and back) per program and desktop.
set -euo pipefail
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build/program)
drags=${DRAGS:-9}
display=:79
source "$(dirname "$0")/private_desktop.sh"
for i in "${!dirs[@]}"; do cp -r "$(realpath "${dirs[$i]}")" "$work/p$i"; done
# The numbers of the trace lines matching $1: field $2 of "... in A ms, the protractor hidden for B ms".
field() { grep "$1" "$work/trace" | sed -E "s/.* in ([0-9.]+) ms, the protractor hidden for ([0-9.]+) ms.*/\\$2/" || true; }
longest() { printf '%s\n' "$@" | sort -g | tail -1; }
or_none() { [ -n "$1" ] && echo "$1" || echo "—"; }

for size in 1920x1080 3840x2160; do
  start_desktop "$size"
  sleep 1
  for i in "${!dirs[@]}"; do
    program="$work/p$i"
    # The shipped skin's centre lands at (400, 350).
    printf '[Options]\nHideSplash=1\nFirstTime=0\nX=200\nY=150\n' > "$program/Gyrolan.ini"
    GYROLAN_TRACE_READS=1 "$program/Gyrolan" >/dev/null 2>"$work/trace" & app_pid=$!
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
      xdotool key v
      sleep 0.3
    done
    kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
    beneath='beneath read for the loupe'
    ahead=$(grep 'ahead of the protractor' "$work/trace" | sed -E 's/.* in ([0-9.]+) ms.*/\1/' || true)
    fitted=$(grep 'for the fit in' "$work/trace" | sed -E 's/.* fitted in ([0-9.]+) ms.*/\1/' || true)
    cornered=$(grep 'for the corner fit in' "$work/trace" | sed -E 's/.* corner fitted in ([0-9.]+) ms.*/\1/' || true)
    echo "$size, ${dirs[$i]}:"
    echo "  loupe, reading beneath the protractor: $(field "$beneath" 1 | grep -c . || true) in $((2 * drags)) drags," \
         "read median $(median $(field "$beneath" 1)) ms, protractor gone median $(median $(field "$beneath" 2)) ms," \
         "longest $(longest $(field "$beneath" 2)) ms"
    echo "  loupe, reading ahead of the moving protractor: $(printf '%s' "$ahead" | grep -c . || true) times," \
         "median $(or_none "$(median $ahead)") ms, longest $(or_none "$(longest $ahead)") ms"
    echo "  edge fit, band along arm A: $(field 'for the fit in' 1 | grep -c . || true) fits, read median $(median $(field 'for the fit in' 1)) ms," \
         "protractor gone median $(median $(field 'for the fit in' 2)) ms, longest $(longest $(field 'for the fit in' 2)) ms;" \
         "fitted in median $(or_none "$(median $fitted)") ms, longest $(or_none "$(longest $fitted)") ms"
    echo "  corner fit (key V), the square around the centre: $(field 'corner fit' 1 | grep -c . || true) fits," \
         "read median $(median $(field 'corner fit' 1)) ms, protractor gone median $(median $(field 'corner fit' 2)) ms;" \
         "fitted in median $(or_none "$(median $cornered)") ms (the plain desktop holds no corner: the search alone)"
  done
  stop_desktop
done
