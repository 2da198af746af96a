#!/usr/bin/env bash
# Runs every benchmark program under build/default/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
for b in build/default/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
