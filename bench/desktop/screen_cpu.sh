#!/usr/bin/env bash
# CPU the desktop game uses per second on a screen a player reaches by hand (the shop, the
# challenge list, a window): in one Xvfb (llvmpipe) per run, the game starts on a copy of the save
# in --progress (or a fresh one), the actions run as a player's input (xdrive.py), the game
# settles, its CPU ticks are read over the measuring window and the window is grabbed to --shot
# (look at it: the actions must have reached the screen meant). Min and median over the runs.
#   bench/desktop/screen_cpu.sh [--runs N] [--settle S] [--measure S] [--progress DIR] [--shot PNG]
#                               [-- action...]     action: click X Y | key NAME (window pixels)
# Examples (DIR from `snarlix --headless --autoplay 4 --data-dir DIR`: level 5's start page):
#   bench/desktop/screen_cpu.sh --progress DIR --shot shop.png -- click 122 1255        (the shop)
#   bench/desktop/screen_cpu.sh --progress DIR -- click 628 1250                        (challenges)
#   bench/desktop/screen_cpu.sh --progress DIR -- key Escape                            (the quit window)
#   bench/desktop/screen_cpu.sh -- click 608 1005 click 328 1028    (level 1 won: the win window)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
desktop_options 3 5 10 "$@"
game=$(realpath "${SNARLIX_BIN:-build/default/src/app/snarlix}")
drive=$(realpath bench/desktop/xdrive.py)
inner=$(mktemp)
cat >"$inner" <<'INNER'
#!/usr/bin/env bash
# One run inside its Xvfb: start, act, settle, measure, grab.
lib=$1 game=$2 drive=$3 progress=$4 settle=$5 measure=$6 shot=$7; shift 7
source "$lib"
data=$(mktemp -d)
if [ -n "$progress" ]; then cp -r "$progress"/. "$data"/; fi
"$game" --data-dir "$data" --quality low >/dev/null 2>&1 &
pid=$!
sleep 3  # the window is up and showing its first screen
while [ $# -gt 0 ]; do
  case "$1" in
    click) python3 "$drive" click "$2" "$3"; shift 3 ;;
    key) python3 "$drive" key "$2"; shift 2 ;;
    *) echo "unknown action $1" >&2; shift ;;
  esac
  sleep 1.5  # the screen's own opening animation
done
sleep "$settle"
cpu_percent "$pid" "$measure"
if [ -n "$shot" ]; then python3 "$drive" grab "$shot"; fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$data"
INNER
chmod +x "$inner"
results=()
for ((r = 0; r < runs; ++r)); do
  pct=$(xvfb-run -a -s "-screen 0 1024x1450x24" "$inner" "$(realpath bench/lib.sh)" "$game" "$drive" "$progress" "$settle" "$measure" "$shot" "${rest[@]}")
  echo "run $r: ${pct}% of one core"
  results+=("$pct")
done
rm -f "$inner"
printf '%s\n' "${results[@]}" | median_line
