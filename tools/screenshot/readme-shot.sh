#!/usr/bin/env bash
# Makes the README's screenshot: the built program measuring the corner of a
# triangle on a private X desktop with a compositor.
# Needs: xvfb picom hsetroot imagemagick xdotool (Debian packages).
# Usage: tools/screenshot/readme-shot.sh [build/program] [docs/screenshot.png]
set -euo pipefail
program_dir=$(realpath "${1:-build/program}")
out=$(realpath -m "${2:-docs/screenshot.png}")
work=$(mktemp -d)
display=:77
cleanup() { kill "${app_pid:-}" "${comp_pid:-}" "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 & x_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A desktop: a dark gradient with a light document showing a triangle.
cx=470; cy=390
convert -size 1280x720 gradient:'#22324f-#4c7a96' \
  -fill '#f4f1ea' -stroke '#c9c2b3' -draw "roundrectangle 300,90 1180,660 10,10" \
  -fill 'none' -stroke '#2f3b52' -strokewidth 3 \
  -draw "polyline $cx,$cy 1053,178" -draw "polyline $cx,$cy 653,653" -draw "polyline 1053,178 653,653" \
  -fill '#2f3b52' -stroke none -font DejaVu-Sans -pointsize 22 -draw "text 330,130 'Roof truss, left corner'" \
  "$work/desktop.png"
hsetroot -cover "$work/desktop.png" >/dev/null 2>&1 || hsetroot -fill "$work/desktop.png" >/dev/null
picom --config /dev/null --backend xrender >/dev/null 2>&1 & comp_pid=$!
sleep 1

cp -r "$program_dir" "$work/program"
cat > "$work/program/Gyrolan.ini" <<INI
[Options]
FirstTime=0
X=$((cx - 200))
Y=$((cy - 200))
AngleA=340
AngleB=55.2
MeasurementA=420
MeasurementB=270
INI
"$work/program/Gyrolan" >/dev/null 2>&1 & app_pid=$!
for _ in $(seq 100); do xdotool search --name '^Gyrolan ' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1.5
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "wrote $out"
