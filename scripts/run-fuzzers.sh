#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one briefly (FUZZ_SECONDS, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
secs=${FUZZ_SECONDS:-20}
shopt -s nullglob
found=0
for f in build/fuzz/fuzz/*/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build/fuzz/corpus/$name"
  echo "== $name (${secs}s)"
  "$f" -max_total_time="$secs" -timeout=5 -rss_limit_mb=2048 "build/fuzz/corpus/$name" ${corpus:+$( [ -d "$corpus" ] && echo "$corpus")} 2>&1 | tail -n 3
done
[ "$found" = 1 ] || echo "no fuzz harnesses built"
