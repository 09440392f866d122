#!/usr/bin/env bash
# Makes the screenshots of docs/hidpi: the protractor, its menu, the splash
# and every dialog at 1x (Xft.dpi 96) and 2x (Xft.dpi 192), each on a
# private X desktop with a compositor. The protractor, its menu and the
# splash are the built program's; the dialogs are drawn by the dialog test
# of app_tests, which opens each one at the scale the program would take.
# Needs: xvfb picom xdotool imagemagick x11-xserver-utils (Debian packages).
# Usage: tools/screenshot/hidpi-shots.sh [build] [docs/hidpi]
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/hidpi}")
work=$(mktemp -d)
display=:79
cleanup() { kill "${app_pid:-}" "${comp_pid:-}" "${x_pid:-}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# Palette PNGs keep the pictures small enough for the repository.
shrink() { convert "$1" -strip -colors 128 "PNG8:$1"; }

shoot() {
  local scale=$1 dpi=$2
  local dir="$out/${scale}x"
  mkdir -p "$dir"
  Xvfb "$display" -screen 0 "$((1024 * scale))x$((700 * scale))x24" -nolisten tcp -noreset >/dev/null 2>&1 & x_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  echo "Xft.dpi: $dpi" | xrdb -nocpp -load -
  xsetroot -solid '#4c7a96'
  picom --config /dev/null --backend xrender >/dev/null 2>&1 & comp_pid=$!
  sleep 1

  rm -rf "$work/program"
  cp -r "$build/program" "$work/program"
  cat > "$work/program/Gyrolan.ini" <<INI
[Options]
FirstTime=0
X=60
Y=60
AngleA=340
AngleB=55.2
MeasurementA=225
MeasurementB=215
INI
  "$work/program/Gyrolan" >/dev/null 2>&1 & app_pid=$!
  for _ in $(seq 100); do xdotool search --name '^Gyrolan ' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.7
  # The splash: the window of that title and its size (498x304 in its units).
  local window
  for window in $(xdotool search --onlyvisible --name '^Gyrolan$' 2>/dev/null || true); do
    if xwininfo -id "$window" | grep -q "Width: $((498 * scale))\$"; then
      import -window "$window" "$dir/splash.png"
      shrink "$dir/splash.png"
    fi
  done
  # The splash closes itself after a few seconds.
  sleep 5
  # The protractor: centre at (260, 260) in the window's units.
  import -window root -crop "$((560 * scale))x$((560 * scale))+0+0" +repage "$dir/protractor.png"
  shrink "$dir/protractor.png"
  # The menu opens at a click on the base, beside the text box.
  xdotool mousemove $((350 * scale)) $((400 * scale)) click 3
  sleep 1
  import -window root -crop "$((300 * scale))x$((290 * scale))+$((230 * scale))+$((320 * scale))" +repage "$dir/menu.png"
  shrink "$dir/menu.png"
  xdotool key Escape
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true

  mkdir -p "$work/dialogs"
  rm -f "$work/dialogs"/*.png
  local factor=()
  [ "$scale" = 1 ] || factor=(QT_SCALE_FACTOR="$scale")
  env QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=96 "${factor[@]}" \
    GYROLAN_DIALOG_CHILD=1 GYROLAN_DIALOG_PICTURES="$work/dialogs" \
    "$build/bin/app_tests" --gtest_also_run_disabled_tests --gtest_filter=DialogsAtDpiChild.DISABLED_Run >/dev/null 2>&1
  for name in help-tab-0 transparency custom-units fraction-units about-this-skin message-box-2; do
    cp "$work/dialogs/$name.png" "$dir/${name/-tab-0/}.png"
    shrink "$dir/${name/-tab-0/}.png"
  done
  mv "$dir/message-box-2.png" "$dir/message-box.png"

  kill "$comp_pid" "$x_pid"; wait "$comp_pid" "$x_pid" 2>/dev/null || true
}

shoot 1 96
shoot 2 192
echo "wrote $out"
