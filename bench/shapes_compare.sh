#!/usr/bin/env bash
# The per-file cost of two builds of pexolin-batch --jobs 1, side by side and
# each against the batch floor (bench/batch_floor.c: every file opened twice,
# every byte read with getc), over many shapes of input from
# bench/shapes_input.awk.
#
#   bash bench/shapes_compare.sh A B
#
# A and B are each a revision (built from `git archive` with the release
# preset into the scratch folder) or a pexolin-batch binary. Per shape, FILES
# distinct files (default 100) are listed over and over in one list, as often
# as A needs to take about RUN seconds (default 0.2) over it, so that a
# program's start-up (some milliseconds) hardly counts; REPEAT fixes the count
# instead. hyperfine runs A, B and the floor over the list ROUNDS times each
# (default 15), all pinned to core CPU (default 7). The table shows the
# median µs per file of each, the ratios of the medians B / A, A / floor and
# B / floor, and B / A of the fastest runs beside the medians' to show the
# noise. SHAPES (default: all) names the shapes to run, JOBS (default 6) the
# build's jobs; scratch files go to $WORK (default: a new temporary folder),
# where a second run finds the files and builds of the first. Needs git,
# cmake, a C++ compiler, gcc, awk, hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
if [ $# -ne 2 ]; then
  echo "usage: bash bench/shapes_compare.sh A B   (each a revision or a pexolin-batch binary)" >&2
  exit 64
fi
use_scratch shapes
files="${FILES:-100}"
run="${RUN:-0.2}"
rounds="${ROUNDS:-15}"
cpu="${CPU:-7}"
jobs="${JOBS:-6}"

# The shapes: name and the generator's variables. Every one keeps its edge
# lines and free pairs within the 5000 slots, so every file is solved.
all_shapes=(
  "empty:nodes=100 lines=0"
  "lines-100:nodes=100 lines=100"
  "node1-loops-100:nodes=100 lines=100 loops=50 pairs=node1"
  "few-100:nodes=100 lines=100 weights=few"
  "lines-300:nodes=100 lines=300"
  "lines-1000:nodes=100 lines=1000"
  "few-1000:nodes=100 lines=1000 weights=few"
  "extras-1000:nodes=100 lines=1000 loops=25 repeats=25"
  "ascending-1000:nodes=100 lines=1000 order=ascending"
  "lines-2500:nodes=100 lines=2500"
  "few-2500-pairs:nodes=100 lines=2500 weights=few order=pairs"
  "all-5000:nodes=100 lines=5000 loops=25 repeats=25"
  "all-5000-pairs:nodes=100 lines=5000 loops=25 repeats=25 order=pairs"
  "all-5000-ascending:nodes=100 lines=5000 loops=25 repeats=25 order=ascending"
  "all-5000-descending:nodes=100 lines=5000 loops=25 repeats=25 order=descending"
  "repeats-5000:nodes=100 lines=5000 repeats=50"
  "few-loops-5000:nodes=100 lines=5000 loops=50 weights=few"
  "few-loops-5000-pairs:nodes=100 lines=5000 loops=50 weights=few order=pairs"
  "few-loops-5000-ascending:nodes=100 lines=5000 loops=50 weights=few order=ascending"
  "nodes-50:nodes=50 lines=1225"
  "nodes-10:nodes=10 lines=45"
)
shapes=()
for entry in "${all_shapes[@]}"; do
  if [ -z "${SHAPES:-}" ] || [[ " $SHAPES " == *" ${entry%%:*} "* ]]; then shapes+=("$entry"); fi
done
[ ${#shapes[@]} -gt 0 ] || { echo "no shape in SHAPES=$SHAPES" >&2; exit 64; }

# Prints the path of a pexolin-batch for $1 (a binary, or a revision built
# once per commit under $work/build-COMMIT).
batch_for() {
  if [ -f "$1" ] && [ -x "$1" ]; then realpath "$1"; return; fi
  local commit src
  commit="$(git -C "$root" rev-parse --verify "$1^{commit}")"
  src="$work/src-$commit"
  if [ ! -x "$src/build-release/pexolin-batch" ]; then
    rm -rf "$src" && mkdir -p "$src"
    git -C "$root" archive "$commit" | tar -x -C "$src"
    (cd "$src" && cmake --preset release -DPEXOLIN_TESTS=OFF >/dev/null &&
       cmake --build build-release -j "$jobs" --target pexolin-batch >/dev/null)
  fi
  echo "$src/build-release/pexolin-batch"
}
batch_a="$(batch_for "$1")"
batch_b="$(batch_for "$2")"
# Built as a plain C program would be: system gcc, -O2, glibc's stdio.
gcc -O2 -o "$work/batch_floor" "$here/batch_floor.c"

pin=(taskset -c "$cpu")

echo "A: $1 ($batch_a)"
echo "B: $2 ($batch_b)"
echo "$files files a shape, listed for about $run s of A (or REPEAT times), $rounds rounds on core $cpu"
echo
echo "| shape | lines | free pairs | bytes per file | files a run | A, µs per file | B, µs per file | floor, µs per file | B / A | B / A, fastest | A / floor | B / floor |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for entry in "${shapes[@]}"; do
  shape="${entry%%:*}"
  read -r -a vars <<< "${entry#*:}"
  args=()
  nodes=100 lines=0 loops=0 repeats=0
  for v in "${vars[@]}"; do
    args+=(-v "$v")
    case "$v" in nodes=* | lines=* | loops=* | repeats=*) declare "$v" ;; esac
  done
  free=$((nodes * (nodes - 1) / 2 - (lines - loops - repeats)))

  dir="$work/$shape"
  mkdir -p "$dir"
  : > "$dir/once"
  for ((i = 0; i < files; ++i)); do
    [ -s "$dir/$i.in" ] || awk "${args[@]}" -v seed="$((i + 1))" -f "$here/shapes_input.awk" > "$dir/$i.in"
    echo "$dir/$i.in" >> "$dir/once"
  done
  bytes="$(cat "$dir"/*.in | wc -c)"

  # Every file must end normally, or the batch is not measuring solves; and
  # the two builds must agree on every answer.
  for name in a b; do
    batch="batch_$name"
    "${!batch}" --jobs 1 --files-from "$dir/once" > "$dir/answers.$name" ||
      { echo "$shape: not every file ended normally with ${!batch}" >&2; exit 1; }
  done
  cmp -s "$dir/answers.a" "$dir/answers.b" ||
    { echo "$shape: A and B answer differently (see $dir/answers.a and .b)" >&2; exit 1; }

  repeat="${REPEAT:-}"
  if [ -z "$repeat" ]; then
    # A's time for the files three times over, less its time for an empty
    # list, gives its time for them once.
    : > "$dir/empty.list"
    cat "$dir/once" "$dir/once" "$dir/once" > "$dir/thrice"
    timed_runs "$dir/calibrate.json" 3 idle "$batch_a --jobs 1 --files-from $dir/empty.list" \
      thrice "$batch_a --jobs 1 --files-from $dir/thrice"
    idle="$(run_time "$dir/calibrate.json" idle)"
    thrice="$(run_time "$dir/calibrate.json" thrice)"
    repeat="$(awk -v run="$run" -v idle="$idle" -v thrice="$thrice" 'BEGIN {
      per = (thrice - idle) / 3; if (per < 1e-4) per = 1e-4
      r = int(run / per + 0.999); print r < 1 ? 1 : r }')"
  fi
  : > "$dir/list"
  for ((r = 0; r < repeat; ++r)); do cat "$dir/once" >> "$dir/list"; done
  entries="$(wc -l < "$dir/list")"

  timed_runs "$dir/times.json" "$rounds" a "$batch_a --jobs 1 --files-from $dir/list" \
    b "$batch_b --jobs 1 --files-from $dir/list" floor "$work/batch_floor $dir/list"
  json="$dir/times.json"
  awk -v shape="$shape" -v lines="$lines" -v free="$free" -v bytes="$((bytes / files))" -v n="$entries" \
      -v a="$(run_time "$json" a)" -v b="$(run_time "$json" b)" -v floor="$(run_time "$json" floor)" \
      -v amin="$(run_time "$json" a min)" -v bmin="$(run_time "$json" b min)" \
    'BEGIN { printf "| %s | %d | %d | %d | %d | %.1f | %.1f | %.1f | %.3f | %.3f | %.2f | %.2f |\n",
             shape, lines, free, bytes, n, a / n * 1e6, b / n * 1e6, floor / n * 1e6, b / a,
             bmin / amin, a / floor, b / floor }'
done
