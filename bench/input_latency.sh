#!/usr/bin/env bash
# Input-to-screen latency of drags on private X desktops of 1920x1080 and
# 3840x2160, under xcompmgr and under picom (xrender backend): for each
# setup the program starts afresh, then bench/latency_probe drags the base
# and arm B (150 steps of 3 px each) and times every motion until the
# protractor window is damaged. Prints medians and 90th percentiles (the
# median over ROUNDS rounds of each), and the 4K/1080p ratios.
#
# Usage: bench/input_latency.sh [program_dir ...]   (default: build/program)
# With several program folders (say, before and after a change) each setup
# measures them in turn, so that both see the same machine load.
# Environment: ROUNDS (default 3), PROBE (default build/bin/latency_probe).
set -euo pipefail
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build/program)
probe=$(realpath "${PROBE:-build/bin/latency_probe}")
rounds=${ROUNDS:-3}
display=:77
work=$(mktemp -d)
pids=()
stop_all() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done; pids=(); }
trap 'stop_all; rm -rf "$work"' EXIT
export DISPLAY=$display

# The first start puts the shipped skin's centre here on any desktop.
cx=400 cy=350

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for i in "${!dirs[@]}"; do cp -r "$(realpath "${dirs[$i]}")" "$work/p$i"; done

declare -A result
for size in 1920x1080 3840x2160; do
  for compositor in xcompmgr picom; do
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & pids+=($!)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    if [ "$compositor" = picom ]; then
      picom --config /dev/null --backend xrender >/dev/null 2>&1 & pids+=($!)
    else
      xcompmgr >/dev/null 2>&1 & pids+=($!)
    fi
    "$probe" --wait-for-compositor
    sleep 0.5
    for i in "${!dirs[@]}"; do
      for what in base arm; do eval "m_${i}_$what=(); p_${i}_$what=()"; done
    done
    for _ in $(seq "$rounds"); do
      for i in "${!dirs[@]}"; do
        program="$work/p$i"
        # A first start without the splash and without snapping, so that
        # every step of the drags moves something, and without the loupe,
        # which reads the desktop at a drag's start and repaints on a timer
        # of its own (its damage is not a step's).
        printf '[Options]\nHideSplash=1\nStickyAngle=0\nLoupe=0\n' > "$program/Gyrolan.ini"
        XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
          "$program/Gyrolan" >/dev/null 2>&1 & app=$!
        window=
        for _ in $(seq 400); do
          window=$(xdotool search --name '^Gyrolan ' 2>/dev/null | head -1) && [ -n "$window" ] && break
          sleep 0.05
        done
        sleep 0.5
        for what in base arm; do
          read -r med p90 missed steps < <("$probe" "$window" "$what" "$cx" "$cy" || echo "nan nan 150 150")
          [ "$missed" = 0 ] || echo "warning: ${dirs[$i]} $size $compositor $what: $missed of $steps steps without damage" >&2
          eval "m_${i}_$what+=($med); p_${i}_$what+=($p90)"
        done
        kill -0 "$app" 2>/dev/null || echo "warning: ${dirs[$i]} ended during the drags ($size, $compositor)" >&2
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
      done
    done
    for i in "${!dirs[@]}"; do
      for what in base arm; do
        eval "result[$i,$size,$compositor,$what]=\"\$(median \"\${m_${i}_$what[@]}\") \$(median \"\${p_${i}_$what[@]}\")\""
      done
    done
    stop_all
  done
done

printf '%-28s %-10s %-10s %-20s %-20s\n' program desktop compositor "base median / p90" "arm B median / p90"
for i in "${!dirs[@]}"; do
  for compositor in xcompmgr picom; do
    for size in 1920x1080 3840x2160; do
      read -r bm bp <<<"${result[$i,$size,$compositor,base]}"
      read -r am ap <<<"${result[$i,$size,$compositor,arm]}"
      printf '%-28s %-10s %-10s %6.2f / %6.2f ms     %6.2f / %6.2f ms\n' "${dirs[$i]}" "$size" "$compositor" "$bm" "$bp" "$am" "$ap"
    done
    read -r b1 _ <<<"${result[$i,1920x1080,$compositor,base]}"; read -r b4 _ <<<"${result[$i,3840x2160,$compositor,base]}"
    read -r a1 _ <<<"${result[$i,1920x1080,$compositor,arm]}"; read -r a4 _ <<<"${result[$i,3840x2160,$compositor,arm]}"
    awk -v n="${dirs[$i]}" -v c="$compositor" -v b1="$b1" -v b4="$b4" -v a1="$a1" -v a4="$a4" \
      'BEGIN { printf "%-28s 4K/1080p   %-10s %6.2f x                %6.2f x\n", n, c, b4 / b1, a4 / a1 }'
  done
done
