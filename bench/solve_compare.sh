#!/usr/bin/env bash
# The whole-solve benchmark (bench/solve_benchmark.cpp) of two revisions,
# run in alternation on one core, with the median per shape of what each
# round printed: solve µs, floor µs and their ratio.
#
#   bash bench/solve_compare.sh [OLD_REV [NEW_REV]]
#
# OLD_REV defaults to 8745320 (the benchmark on the code before the solve
# work), NEW_REV to HEAD. ROUNDS (default 5) alternations, REPS (default 15)
# repetitions a round, CPU (default 7) the core; scratch builds go to $WORK
# (default: a new temporary folder). Needs cmake, a C++ compiler and Google
# Benchmark.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
old="${1:-8745320}"
new="${2:-HEAD}"
work="${WORK:-$(mktemp -d /tmp/pexolin-solve-compare-XXXXXX)}"
rounds="${ROUNDS:-5}"
reps="${REPS:-15}"
cpu="${CPU:-7}"

build() {  # revision, name
  local src="$work/src-$2"
  rm -rf "$src" && mkdir -p "$src"
  git -C "$root" archive "$1" | tar -x -C "$src"
  cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DPEXOLIN_BENCH=ON \
        -DPEXOLIN_TESTS=OFF >/dev/null
  cmake --build "$src/build" -j 4 --target pexolin_solve_bench >/dev/null
  cp "$src/build/pexolin_solve_bench" "$work/$2"
}
build "$old" old
build "$new" new

: > "$work/rounds.txt"
for ((i = 0; i < rounds; ++i)); do
  for name in old new; do
    taskset -c "$cpu" "$work/$name" --benchmark_repetitions="$reps" \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        2>/dev/null | sed -n '/^shape/,$p' | sed '1d' | sed "s/^/$name /" >> "$work/rounds.txt"
  done
done

echo "| revision | shape | solve µs | floor µs | solve / floor |"
echo "| --- | --- | ---: | ---: | ---: |"
for name in old new; do
  rev="$old"; [ "$name" = new ] && rev="$new"
  for shape in distinct few_weights small few_nodes; do
    awk -v n="$name" -v s="$shape" '$1 == n && $2 == s { print $3, $4, $5 }' "$work/rounds.txt" |
      sort -n -k3 | awk -v r="$rev" -v s="$shape" '
        { solve[NR] = $1; floor[NR] = $2; ratio[NR] = $3 }
        END {
          if (NR == 0) exit
          m = int((NR + 1) / 2)
          # The round of median ratio, with its own two times.
          printf "| %s | %s | %.1f | %.1f | %.3f |\n", r, s, solve[m], floor[m], ratio[m]
        }'
  done
done
