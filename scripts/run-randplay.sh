#!/usr/bin/env bash
# The randomized player's long campaign: SEEDS seeds of STEPS steps (default 200 x 5000 =
# 1,000,000 steps) from FIRST on, JOBS processes at a time; every violation is shortened and
# kept in build/randplay/seed-N.steps. Exits 1 when any seed found a violation.
set -euo pipefail
cd "$(dirname "$0")/.."
FIRST=${FIRST:-1000}
SEEDS=${SEEDS:-200}
STEPS=${STEPS:-5000}
JOBS=${JOBS:-$(nproc)}
BIN=build/default/tools/randplay/randplay
OUT=build/randplay
mkdir -p "$OUT"
rm -f "$OUT"/*.log
seq "$FIRST" $((FIRST + SEEDS - 1)) | xargs -P "$JOBS" -I{} sh -c \
  "$BIN --first-seed {} --seeds 1 --steps $STEPS --data-dir $OUT/data $* > $OUT/{}.log 2>&1 || true"
cat "$OUT"/*.log | grep -v '^randplay:' | grep -E '^seed' | grep VIOLATION || true
steps=$(cat "$OUT"/*.log | awk '/^randplay: / { s += $2 } END { print s + 0 }')
frames=$(cat "$OUT"/*.log | awk '/^randplay: / { f += $4 } END { print f + 0 }')
bad=$(cat "$OUT"/*.log | grep -c 'VIOLATION' || true)
echo "randplay campaign: seeds $FIRST..$((FIRST + SEEDS - 1)), $steps steps, $frames frames, $bad violations"
[ "$bad" -eq 0 ]
