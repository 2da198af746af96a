#!/usr/bin/env bash
# The randomized player's long campaign: SEEDS seeds of STEPS steps (default 200 x 5000 =
# 1,000,000 steps) from FIRST on, JOBS processes at a time; every violation is shortened and
# kept in build/randplay/data/seed-N.steps; then the kill variant. Exits 1 on any violation.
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
cat "$OUT"/[0-9]*.log | grep -E '^seed' | grep VIOLATION || true
steps=$(cat "$OUT"/[0-9]*.log | awk '/^randplay: / { s += $2 } END { print s + 0 }')
frames=$(cat "$OUT"/[0-9]*.log | awk '/^randplay: / { f += $4 } END { print f + 0 }')
bad=$(cat "$OUT"/[0-9]*.log | grep -c 'VIOLATION' || true)
# A seed whose log has no summary did not play to its end (the program failed to start, crashed
# or was killed): that is a failure too, never a seed of zero steps.
unfinished=$(grep -L '^randplay: ' "$OUT"/[0-9]*.log || true)
for f in $unfinished; do echo "unfinished: $f"; tail -3 "$f"; done
echo "randplay campaign: seeds $FIRST..$((FIRST + SEEDS - 1)), $steps steps, $frames frames, $bad violations, $(echo $unfinished | wc -w) unfinished"
# Then the kill variant: KILL_SEEDS seeds of KILLS kills each.
KILLS=${KILLS:-50}
KILL_SEEDS=${KILL_SEEDS:-16}
seq "$FIRST" $((FIRST + KILL_SEEDS - 1)) | xargs -P "$JOBS" -I{} sh -c \
  "$BIN --kills $KILLS --first-seed {} --seeds 1 --data-dir $OUT/kills > $OUT/kills-{}.log 2>&1 || true"
grep -h VIOLATION "$OUT"/kills-*.log || true
killed=$(cat "$OUT"/kills-*.log | awk '/^randplay --kills: / { k += $3 } END { print k + 0 }')
killBad=$(cat "$OUT"/kills-*.log | grep -c 'VIOLATION' || true)
killUnfinished=$(grep -L '^randplay --kills: ' "$OUT"/kills-*.log || true)
for f in $killUnfinished; do echo "unfinished: $f"; tail -3 "$f"; done
echo "randplay kills: $killed kills over $KILL_SEEDS seeds, $killBad violations, $(echo $killUnfinished | wc -w) unfinished"
[ "$bad" -eq 0 ] && [ "$killBad" -eq 0 ] && [ -z "$unfinished" ] && [ -z "$killUnfinished" ]
