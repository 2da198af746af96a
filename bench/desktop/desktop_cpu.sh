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
runs=3 settle=4 measure=6 progress=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --measure) measure=$2; shift 2 ;;
    --progress) progress=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 64 ;;
  esac
done
game=${SNARLIX_BIN:-build/default/src/app/snarlix}
hz=$(getconf CLK_TCK)
results=()
for ((r = 0; r < runs; ++r)); do
  data=$(mktemp -d)
  [ -n "$progress" ] && cp -r "$progress"/. "$data"/
  xvfb-run -a -s "-screen 0 1024x1450x24" "$game" --data-dir "$data" "$@" >/dev/null 2>&1 &
  wrapper=$!
  pid=""
  for _ in $(seq 50); do
    pid=$(pgrep -n -P "$(pgrep -n -P $wrapper xvfb-run 2>/dev/null || echo $wrapper)" -f "$game" 2>/dev/null || true)
    [ -z "$pid" ] && pid=$(pgrep -n -f "^$game --data-dir $data" || true)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  sleep "$settle"
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  t0=$(ticks)
  sleep "$measure"
  t1=$(ticks)
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$wrapper" 2>/dev/null || true
  rm -rf "$data"
  pct=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$measure" 'BEGIN {printf "%.1f", (b - a) / hz / s * 100}')
  echo "run $r: ${pct}% of one core, peak RSS $((peak / 1024)) MB"
  results+=("$pct")
done
printf '%s\n' "${results[@]}" | sort -g | awk '{a[NR] = $1} END {printf "CPU %% of one core: min %s, median %s (%d runs)\n", a[1], a[int((NR + 1) / 2)], NR}'
