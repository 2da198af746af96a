#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one briefly (FUZZ_SECONDS, default 20),
# starting from the seed corpus in fuzz/corpus/<name> when there is one. A crash fails the run
# (pipefail carries the harness's exit status through the tail).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
# Only the harnesses (and what they link): the rest of the tree is built by the other presets.
targets=$(ninja -C build/fuzz -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "no fuzz harnesses defined"
  exit 0
fi
# shellcheck disable=SC2086
cmake --build build/fuzz -j "$(nproc)" --target $targets
secs=${FUZZ_SECONDS:-20}
for name in $targets; do
  exe=$(find build/fuzz/fuzz -type f -name "$name" -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "missing binary for $name"; exit 1; }
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds="fuzz/corpus/${name#fuzz_}"
  echo "== $name (${secs}s)"
  if [ -d "$seeds" ]; then
    "$exe" -max_total_time="$secs" -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 "$work" "$seeds" 2>&1 | tail -n 2
  else
    "$exe" -max_total_time="$secs" -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 "$work" 2>&1 | tail -n 2
  fi
done
