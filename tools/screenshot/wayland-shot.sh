#!/usr/bin/env bash
# Makes the README's Wayland picture: the built program shown natively on a
# private headless sway with two 1920x1080 outputs side by side, the right one
# at scale 2, the protractor straddling the border between them. The picture
# sets each output's own pixels side by side (the half of each next to the
# border), as two monitors of the same size show them: on the right one
# everything is twice as large and drawn with twice the pixels.
# Needs: sway swaybg xwayland grim imagemagick util-linux (Debian packages).
# Under root sway runs as the unprivileged user "nobody", as it refuses root.
# Usage: tools/screenshot/wayland-shot.sh [build/program] [docs/wayland.png]
set -euo pipefail
program_dir=$(realpath "${1:-build/program}")
out=$(realpath -m "${2:-docs/wayland.png}")
work=$(mktemp -d)
cleanup() {
  kill "${app_pid:-}" "${sway_pid:-}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Where the protractor's centre goes, in the layout's logical pixels: just
# left of the border at x = 1920, so that the angle's box stays on the left
# output and the arms reach well into the right one; high enough that the
# disc fits the right output's 540 logical rows. The base's corner lies
# 200 px up and left of the centre.
cx=1850; cy=280
angle_a=336; angle_b=28.5
length_a=470; length_b=330

# A desktop: a dark gradient with a light drawing whose corner the protractor
# measures, drawn once over the whole layout at twice its logical size and
# cut into each output's wallpaper, so that it lines up across the border.
arm_end() { awk -v c="$1" -v d="$2" -v l="$3" -v a="$4" \
  'BEGIN { t = a * atan2(0, -1) / 180; printf "%d,%d", 2 * (c + l * cos(t)), 2 * (d + l * sin(t)) }' /dev/null; }
end_a=$(arm_end $cx $cy 520 $angle_a); end_b=$(arm_end $cx $cy 380 $angle_b)
convert -size 5760x2160 gradient:'#22324f-#4c7a96' \
  -fill '#f4f1ea' -stroke '#c9c2b3' -strokewidth 2 -draw "roundrectangle 2800,60 5560,1040 20,20" \
  -fill none -stroke '#2f3b52' -strokewidth 5 \
  -draw "polyline $((2 * cx)),$((2 * cy)) $end_a" -draw "polyline $((2 * cx)),$((2 * cy)) $end_b" \
  -draw "polyline $end_a $end_b" \
  -fill '#2f3b52' -stroke none -font DejaVu-Sans -pointsize 40 -draw "text 2860,140 'Rafter, foot of the ridge'" \
  "$work/layout.png"
convert "$work/layout.png" -crop 3840x2160+0+0 +repage -resize 1920x1080 -depth 8 "$work/left.png"
convert "$work/layout.png" -crop 1920x1080+3840+0 +repage -depth 8 "$work/right.png"

# sway refuses root: under root it runs as "nobody" with a runtime folder of
# that user's, and we reach it by its socket's path.
runtime=$work/runtime home=$work/home
mkdir -p "$runtime" "$home"
chmod 0711 "$work"; chmod 0700 "$runtime"; chmod 0644 "$work"/*.png
as_sway=()
if [[ $(id -u) == 0 ]]; then
  chown nobody:nogroup "$runtime" "$home"
  as_sway=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# XWayland as sway starts it asks X clients for credentials that ours do not
# have; the program's menus and dialogs are X windows.
printf '#!/bin/sh\nexec Xwayland -ac "$@"\n' > "$work/xwayland"; chmod 0755 "$work/xwayland"
cat > "$work/sway.conf" <<CONF
xwayland enable
output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1 bg $work/left.png stretch
output HEADLESS-2 resolution 1920x1080 position 1920 0 scale 2 bg $work/right.png stretch
default_border none
focus_follows_mouse no
CONF
chmod 0644 "$work/sway.conf"
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 WLR_XWAYLAND="$work/xwayland" \
  "${as_sway[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 & sway_pid=$!
socket='' ipc=''
for _ in $(seq 150); do
  for f in "$runtime"/wayland-[0-9]*; do [[ -S $f ]] && socket=${f##*/}; done
  for f in "$runtime"/sway-ipc.*.sock; do [[ -S $f ]] && ipc=$f; done
  [[ -n $socket && -n $ipc ]] && break
  sleep 0.1
done
[[ -n $socket && -n $ipc ]] || { echo "sway did not start:" >&2; tail -n 20 "$work/sway.log" >&2; exit 1; }
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
unset DISPLAY QT_QPA_PLATFORM

# Pixels that differ between two pictures (ImageMagick says so on stderr).
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
shoot() { grim -o HEADLESS-1 "$1-1.png" && grim -o HEADLESS-2 "$1-2.png"; }

# The wallpapers come from a helper that starts after sway: wait until both
# outputs show them, then keep that as the empty desktop.
desktop=0
for _ in $(seq 150); do
  if shoot "$work/empty" 2>/dev/null && [[ $(differing "$work/empty-1.png" "$work/left.png") == 0 ]] \
    && [[ $(differing "$work/empty-2.png" "$work/right.png") == 0 ]]; then desktop=1; break; fi
  sleep 0.1
done
((desktop)) || { echo "sway showed no wallpapers (is swaybg there?)" >&2; exit 1; }

# sway names XWayland's display to what it starts.
swaymsg "exec echo \$DISPLAY > $runtime/x-display" >/dev/null
for _ in $(seq 150); do [[ -s $runtime/x-display ]] && break; sleep 0.1; done
DISPLAY=$(cat "$runtime/x-display" 2>/dev/null || true); export DISPLAY
[[ $DISPLAY == :* ]] || { echo "sway named no XWayland display" >&2; exit 1; }

cp -r "$program_dir" "$work/program"
cat > "$work/program/Gyrolan.ini" <<INI
[Options]
FirstTime=0
HideSplash=1
X=$((cx - 200))
Y=$((cy - 200))
AngleA=$angle_a
AngleB=$angle_b
MeasurementA=$length_a
MeasurementB=$length_b
INI
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus \
  "$work/program/Gyrolan" --wayland >"$work/program.log" 2>&1 & app_pid=$!

# Shown once both outputs differ from the empty desktop, settled once two
# pictures in a row are the same.
shown=0 settled=0
for _ in $(seq 200); do
  sleep 0.2
  kill -0 "$app_pid" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/program.log" >&2; exit 1; }
  shoot "$work/now" || continue
  if ((shown)); then
    [[ $(differing "$work/now-1.png" "$work/last-1.png") == 0 && $(differing "$work/now-2.png" "$work/last-2.png") == 0 ]] && { settled=1; break; }
  elif [[ $(differing "$work/now-1.png" "$work/empty-1.png") != 0 && $(differing "$work/now-2.png" "$work/empty-2.png") != 0 ]]; then
    shown=1
  fi
  cp "$work/now-1.png" "$work/last-1.png"; cp "$work/now-2.png" "$work/last-2.png"
done
((shown)) || { echo "the protractor did not show on both outputs" >&2; exit 1; }
((settled)) || { echo "the picture did not settle" >&2; exit 1; }

# The half of each output next to the border, with a dark bezel between.
mkdir -p "$(dirname "$out")"
convert "$work/now-1.png" -crop 960x1080+960+0 +repage \
  \( -size 16x1080 xc:'#16181c' \) \
  \( "$work/now-2.png" -crop 960x1080+0+0 +repage \) \
  +append -depth 8 "$out"
echo "wrote $out"
