#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs every one for FUZZ_SECONDS (default 60),
# FUZZ_JOBS at a time (default: the number of cores), each starting from its kept corpus in
# fuzz/corpus/<name> (what it finds new goes to build/fuzz/corpus/<name>). A crash, a hang
# (-timeout) or a leak (AddressSanitizer's leak check) fails the run and its log is printed.
# The last lines give each harness's runs and seconds.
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
secs=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
logs=build/fuzz/logs
mkdir -p "$logs"

run_one() {
  local name=$1 secs=$2 logs=$3
  local exe work seeds
  exe=$(find build/fuzz/fuzz -type f -name "$name" -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "$name: missing binary" > "$logs/$name.log"; return 1; }
  work="build/fuzz/corpus/$name"
  seeds="fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work"
  local dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  if "$exe" -max_total_time="$secs" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 "${dirs[@]}" > "$logs/$name.log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -n 1)
    echo "fuzz $name: ${runs:-?} runs in ${secs} s, 0 crashes/hangs/leaks"
  else
    echo "fuzz $name: FAILED (crash, hang or leak); its log:"
    tail -n 40 "$logs/$name.log"
    return 1
  fi
}
export -f run_one
echo "== fuzzing: $(echo $targets | wc -w) harnesses, ${secs}s each, $jobs at a time"
# shellcheck disable=SC2086
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$secs" "$logs"
