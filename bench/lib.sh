# Shared by the shell benchmarks (source it): repetition options and the min/median summary.

# bench_options DEFAULT_RUNS "$@": sets `runs` (--runs N) and `game_args` (what follows --).
bench_options() {
  runs=$1
  shift
  game_args=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --runs) runs=$2; shift 2 ;;
      --) shift; game_args=("$@"); break ;;
      *) echo "unknown option $1" >&2; exit 64 ;;
    esac
  done
}

# One number a line on stdin, in micro-units; prints "LABEL: min X, median Y (N runs)" in units.
bench_summary() {
  sort -n | awk -v label="$1" '{a[NR] = $1}
    END {if (NR == 0) {print label ": no result"; exit 1}
         printf "%s: min %.1f, median %.1f (%d runs)\n", label, a[1] / 1000, a[int((NR + 1) / 2)] / 1000, NR}'
}

# desktop_options RUNS SETTLE MEASURE "$@" (the desktop scripts): sets `runs`, `settle`, `measure`
# (--runs N, --settle S, --measure S; the defaults given), `progress` (--progress DIR), `shot`
# (--shot PNG) and `rest` (what follows --).
desktop_options() {
  runs=$1 settle=$2 measure=$3 progress= shot=
  shift 3
  rest=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --runs) runs=$2; shift 2 ;;
      --settle) settle=$2; shift 2 ;;
      --measure) measure=$2; shift 2 ;;
      --progress) progress=$2; shift 2 ;;
      --shot) shot=$2; shift 2 ;;
      --) shift; rest=("$@"); break ;;
      *) echo "unknown option $1" >&2; exit 64 ;;
    esac
  done
}

# cpu_percent PID SECONDS: the CPU the process uses over the next SECONDS (user + system ticks),
# in % of one core with one decimal.
cpu_percent() {
  local t0 t1
  t0=$(awk '{print $14 + $15}' "/proc/$1/stat")
  sleep "$2"
  t1=$(awk '{print $14 + $15}' "/proc/$1/stat")
  awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN {printf "%.1f", (b - a) / hz / s * 100}'
}

# median_line: the min and median of the percentages on stdin, one a line.
median_line() {
  sort -g | awk '{a[NR] = $1} END {printf "CPU %% of one core: min %s, median %s (%d runs)\n", a[1], a[int((NR + 1) / 2)], NR}'
}
