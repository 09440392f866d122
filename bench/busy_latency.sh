#!/usr/bin/env bash
# Input-to-screen latency of drags at 3840x2160 against the floor any client
# can reach (bench/floor_client: one 512x512 MIT-SHM push per motion) and
# the same floor reached through Qt's input path
# (bench/toolkit_floor_client), on a quiet desktop and on one with two
# CPU-bound processes at nice 10, under xcompmgr and picom (xrender). Each
# setup runs a fresh X server and compositor, then measures every program
# folder given and both floors in turn, ROUNDS times, so all see the same
# load. Prints per setup and drag the medians over rounds of each round's
# median and 90th percentile, and each program's median as a multiple of
# each floor's.
#
# Usage: bench/busy_latency.sh [program_dir ...]   (default: build/program)
# Environment: ROUNDS (default 3), PROBE (default build/bin/latency_probe),
# FLOOR (default build/bin/floor_client), TOOLKIT_FLOOR (default
# build/bin/toolkit_floor_client), SIZE (default 3840x2160).
set -euo pipefail
. "$(dirname "$0")/free_display.sh"
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build/program)
probe=$(realpath "${PROBE:-build/bin/latency_probe}")
floor=$(realpath "${FLOOR:-build/bin/floor_client}")
toolkit_floor=$(realpath "${TOOLKIT_FLOOR:-build/bin/toolkit_floor_client}")
rounds=${ROUNDS:-3}
size=${SIZE:-3840x2160}
work=$(mktemp -d)
pids=()
hogs=()
stop_all() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done; pids=(); }
stop_hogs() { for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${hogs[@]}"; do wait "$p" 2>/dev/null || true; done; hogs=(); }
trap 'stop_hogs; stop_all; rm -rf "$work"' EXIT
cx=400 cy=350

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for i in "${!dirs[@]}"; do cp -r "$(realpath "${dirs[$i]}")" "$work/p$i"; done
names=("${dirs[@]}" floor "toolkit floor")
floor_index=${#dirs[@]}
toolkit_index=$((floor_index + 1))

# Starts subject $1; sets app (its pid) and window (its window id).
start_subject() {
  local i=$1
  window=
  if [ "$i" = "$floor_index" ]; then
    "$floor" >/dev/null 2>&1 & app=$!
    for _ in $(seq 200); do window=$(xdotool search --name '^floor$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
  elif [ "$i" = "$toolkit_index" ]; then
    "$toolkit_floor" >/dev/null 2>&1 & app=$!
    for _ in $(seq 200); do window=$(xdotool search --onlyvisible --name '^toolkit floor$' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
  else
    printf '[Options]\nHideSplash=1\nStickyAngle=0\nLoupe=0\n' > "$work/p$i/Gyrolan.ini"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
      "$work/p$i/Gyrolan" >/dev/null 2>&1 & app=$!
    for _ in $(seq 400); do window=$(xdotool search --onlyvisible --name '^Gyrolan ' 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.05; done
  fi
  # On a loaded machine a window that has just come up may not take the
  # press yet (every step of the drag then goes without damage).
  sleep 1.5
}

declare -A result
for load in quiet busy; do
  for compositor in xcompmgr picom; do
    # A display number no other server holds: the other scripts here (and
    # any second run) would otherwise be measured against each other's.
    start_free_xvfb "$size"
    if [ "$compositor" = picom ]; then
      picom --config /dev/null --backend xrender >/dev/null 2>&1 & pids+=($!)
    else
      xcompmgr >/dev/null 2>&1 & pids+=($!)
    fi
    "$probe" --wait-for-compositor
    if [ "$load" = busy ]; then
      for _ in 1 2; do nice -n 10 sh -c 'while :; do :; done' & hogs+=($!); done
    fi
    sleep 0.5
    for i in "${!names[@]}"; do for what in base arm; do eval "m_${i}_$what=(); p_${i}_$what=()"; done; done
    for _ in $(seq "$rounds"); do
      for i in "${!names[@]}"; do
        start_subject "$i"
        for what in base arm; do
          read -r med p90 missed steps < <("$probe" "$window" "$what" "$cx" "$cy" || echo "nan nan 150 150")
          [ "$missed" = 0 ] || echo "warning: ${names[$i]} $load $compositor $what: $missed of $steps steps without damage" >&2
          eval "m_${i}_$what+=($med); p_${i}_$what+=($p90)"
        done
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
      done
    done
    for i in "${!names[@]}"; do
      for what in base arm; do
        eval "result[$i,$load,$compositor,$what]=\"\$(median \"\${m_${i}_$what[@]}\") \$(median \"\${p_${i}_$what[@]}\")\""
      done
    done
    stop_hogs
    stop_all
  done
done

printf '%-24s %-6s %-9s %-5s %-18s %-18s %-18s %s\n' program load compositor drag "median / p90" "floor" "toolkit floor" "ratio to each"
for i in "${!dirs[@]}"; do
  for load in quiet busy; do
    for compositor in xcompmgr picom; do
      for what in base arm; do
        read -r m p <<<"${result[$i,$load,$compositor,$what]}"
        read -r fm fp <<<"${result[$floor_index,$load,$compositor,$what]}"
        read -r tm tp <<<"${result[$toolkit_index,$load,$compositor,$what]}"
        awk -v n="${dirs[$i]}" -v l="$load" -v c="$compositor" -v w="$what" -v m="$m" -v p="$p" -v fm="$fm" -v fp="$fp" \
          -v tm="$tm" -v tp="$tp" \
          'BEGIN { printf "%-24s %-6s %-9s %-5s %5.2f / %5.2f ms   %5.2f / %5.2f ms   %5.2f / %5.2f ms   %4.2f x  %4.2f x\n", n, l, c, w, m, p, fm, fp, tm, tp, m / fm, m / tm }'
      done
    done
  done
done
