#!/usr/bin/env bash
# Wall time of a whole game run, from exec to exit, repeated: min and median in milliseconds; and
# the CPU time of the same runs (perf's task-clock), steadier on a busy machine.
# Each run gets a fresh data folder, so the save is created as on a first start; with --existing
# every run starts on one folder whose save an uncounted first run made (a returning player).
#   bench/app/startup.sh [--existing] [--runs N] -- game options...
# Examples:
#   bench/app/startup.sh -- --headless --frames 1        (headless start-up, first start)
#   bench/app/startup.sh --existing -- --headless --frames 1
#   bench/app/startup.sh --runs 3 -- --headless --autoplay 80 --seed 1
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
existing=
if [ "${1:-}" = "--existing" ]; then
  existing=$(mktemp -d)
  shift
fi
bench_options 15 "$@"
game=${SNARLIX_BIN:-build/default/src/app/snarlix}
# A folder for one run: the kept one, or a new one.
folder() { if [ -n "$existing" ]; then echo "$existing"; else mktemp -d; fi; }
if [ -n "$existing" ]; then "$game" --data-dir "$existing" "${game_args[@]}" >/dev/null 2>&1 || true; fi
cpu=$(mktemp)
for ((r = 0; r < runs; ++r)); do
  data=$(folder) usage=$(mktemp)
  # The exit code is the game's business. Wall time without perf in the way, then the CPU time
  # of a second run under perf (a fresh data folder again).
  t0=$(date +%s%N)
  "$game" --data-dir "$data" "${game_args[@]}" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  if [ -z "$existing" ]; then rm -rf "$data"; fi
  data=$(folder)
  perf stat -x, -e task-clock -o "$usage" "$game" --data-dir "$data" "${game_args[@]}" >/dev/null 2>&1 || true
  awk -F, '/task-clock/ {printf "%d\n", $1 * 1000}' "$usage" >>"$cpu"  # msec -> us
  if [ -z "$existing" ]; then rm -rf "$data"; fi
  rm -f "$usage"
  echo $(( (t1 - t0) / 1000 ))
done | bench_summary "wall ms"
bench_summary "CPU ms" <"$cpu"
rm -f "$cpu"
if [ -n "$existing" ]; then rm -rf "$existing"; fi
