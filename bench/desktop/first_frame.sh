#!/usr/bin/env bash
# Start-up to the first presented frame of the desktop game in a real X window (Xvfb, Mesa's
# llvmpipe): from exec to the moment the first frame has been swapped to the window (the game
# reports it when SNARLIX_REPORT_FIRST_FRAME is set), and the CPU time spent until then by the
# whole process and by its main thread (steadier than the wall clock on a busy machine). Min and
# median in milliseconds.
#   bench/desktop/first_frame.sh [--runs N] [-- game options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bench_options 10 "$@"
game=$(realpath "${SNARLIX_BIN:-build/default/src/app/snarlix}")
inner=$(mktemp)
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
# Runs inside one Xvfb: each start measured on its own, the server already up.
game=$1 runs=$2; shift 2
for ((r = 0; r < runs; ++r)); do
  data=$(mktemp -d) log=$(mktemp)
  t0=$(date +%s%N)
  SNARLIX_REPORT_FIRST_FRAME=1 "$game" --data-dir "$data" "$@" 2>"$log" >/dev/null &
  pid=$!
  for _ in $(seq 200); do grep -q "first frame presented" "$log" && break; sleep 0.05; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  line=$(grep "first frame presented" "$log" || true)
  rm -rf "$data" "$log"
  [ -z "$line" ] && continue
  t1=$(echo "$line" | sed -n 's/.*presented at \([0-9]*\) ns.*/\1/p')
  cpu=$(echo "$line" | sed -n 's/.*, cpu \([0-9]*\) ns.*/\1/p')
  main=$(echo "$line" | sed -n 's/.*main thread cpu \([0-9]*\) ns.*/\1/p')
  echo "$(( (t1 - t0) / 1000 )) $(( cpu / 1000 )) $(( main / 1000 ))"
done
INNER
chmod +x "$inner"
out=$(mktemp)
xvfb-run -a -s "-screen 0 1024x1450x24" "$inner" "$game" "$runs" "${game_args[@]}" >"$out"
cut -d' ' -f1 "$out" | bench_summary "first frame ms (wall, from exec)"
cut -d' ' -f2 "$out" | bench_summary "CPU ms until then (whole process)"
cut -d' ' -f3 "$out" | bench_summary "CPU ms until then (main thread)"
rm -f "$inner" "$out"
