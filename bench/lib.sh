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
