#!/usr/bin/env bash
# CPU the desktop game uses per second of wall time in a real X window (Xvfb, Mesa's llvmpipe),
# and its peak memory: starts the game, lets it settle, then reads the process's CPU ticks over a
# measuring window. Prints one line per run and the min and median over the runs.
#   bench/desktop/desktop_cpu.sh [--runs N] [--settle S] [--measure S] [--progress DIR] [-- game options...]
# --progress starts every run from a copy of the save in DIR (e.g. made by
# `snarlix --headless --autoplay 4 --data-dir DIR`): level 1 shows the tutorial pointer, which
# moves for ever, so an idle board needs a later level.
# Examples: bench/desktop/desktop_cpu.sh --runs 3 --settle 3 -- --quality low        (in play)
#           bench/desktop/desktop_cpu.sh --runs 1 --settle 120 --progress DIR -- --quality low   (idle)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
desktop_options 3 4 6 "$@"
game=${SNARLIX_BIN:-build/default/src/app/snarlix}
results=()
for ((r = 0; r < runs; ++r)); do
  data=$(mktemp -d)
  [ -n "$progress" ] && cp -r "$progress"/. "$data"/
  xvfb-run -a -s "-screen 0 1024x1450x24" "$game" --data-dir "$data" "${rest[@]}" >/dev/null 2>&1 &
  wrapper=$!
  pid=""
  for _ in $(seq 50); do
    pid=$(pgrep -n -P "$(pgrep -n -P $wrapper xvfb-run 2>/dev/null || echo $wrapper)" -f "$game" 2>/dev/null || true)
    [ -z "$pid" ] && pid=$(pgrep -n -f "^$game --data-dir $data" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  sleep "$settle"
  pct=$(cpu_percent "$pid" "$measure")
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$wrapper" 2>/dev/null || true
  rm -rf "$data"
  echo "run $r: ${pct}% of one core, peak RSS $((peak / 1024)) MB"
  results+=("$pct")
done
printf '%s\n' "${results[@]}" | median_line
