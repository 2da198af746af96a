#!/usr/bin/env bash
# make reliability: every campaign at full length, each part ending with its figures.
#   bad input of every kind, 1,000 SIGKILLs, 5,000 power cuts of the store and 1,000 of the game
#   (with the fsync-ignoring control), every fuzz harness for RELIABILITY_FUZZ_SECONDS (default
#   300) each, 1,000 soaked levels and 200 under ASan + UBSan, the host torture.
# Expects the default and asan builds (the Makefile target builds them first).
set -uo pipefail
cd "$(dirname "$0")/.."
R=tools/reliability
B=build/default
status=0
part() {
  echo "== $1"
  shift
  "$@" || { echo "   part failed (exit $?)"; status=1; }
}
part "bad input" python3 $R/bad_input.py --game $B/src/app/snarlix
part "kill campaign" python3 $R/kill_campaign.py --game $B/src/app/snarlix --kills "${RELIABILITY_KILLS:-1000}"
part "power-loss simulation" python3 $R/power_cut.py --vfs $B/tools/reliability/libsnarlix_powercut.so \
  --writer $B/tools/reliability/snarlix-store-writer --game $B/src/app/snarlix \
  --store-runs "${RELIABILITY_POWER_CUTS:-5000}" --game-runs "${RELIABILITY_GAME_CUTS:-1000}" --control-runs 200
part "fuzzing" env FUZZ_SECONDS="${RELIABILITY_FUZZ_SECONDS:-300}" ./scripts/run-fuzzers.sh
part "soak" python3 $R/soak.py --game $B/src/app/snarlix --levels "${RELIABILITY_SOAK_LEVELS:-1000}"
part "soak under ASan + UBSan" env ASAN_OPTIONS=detect_leaks=1 python3 $R/soak.py --game build/asan/src/app/snarlix \
  --levels 200 --sanitized
part "host torture" python3 $R/host_torture.py --game $B/src/app/snarlix --testhost $B/tools/testhost/snarlix-testhost
exit $status
