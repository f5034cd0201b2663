#!/usr/bin/env bash
# The per-file cost of pexolin-batch --jobs 1 against the batch floor
# (bench/batch_floor.c: every file opened twice, every byte read with getc),
# over the same list of files, per shape of input (bench/shape_input.awk).
#
#   bash bench/batch_ratio.sh [PEXOLIN_BATCH_BINARY]
#
# Without a binary it builds the release preset. FILES distinct files per
# shape (default 300) are listed REPEAT times (default 10) in one list;
# hyperfine runs each program over it ROUNDS times (default 5), and the
# table shows the median time of each per file and their ratio. Scratch
# files go to $WORK (default: a new temporary folder). Needs gcc, awk,
# hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch ratio
files="${FILES:-300}"
repeat="${REPEAT:-10}"
rounds="${ROUNDS:-5}"

batch="${1:-}"
if [ -z "$batch" ]; then
  build_release
  batch="$root/build-release/pexolin-batch"
fi
batch="$(realpath "$batch")"
# Built as a plain C program would be: system gcc, -O2, glibc's stdio.
gcc -O2 -o "$work/batch_floor" "$here/batch_floor.c"

shapes=(distinct few-weights small few-nodes)
echo "| shape | bytes per file | pexolin-batch --jobs 1, us per file | floor, us per file | ratio |"
echo "| --- | ---: | ---: | ---: | ---: |"
for shape in "${shapes[@]}"; do
  dir="$work/$shape"
  shape_lists "$shape" "$dir" "$files" "$repeat"
  entries="$(wc -l < "$dir/list")"
  bytes="$(wc -c < "$dir/0.in")"
  # Every file must end normally, or the batch is not measuring solves.
  "$batch" --jobs 1 --files-from "$dir/once" > "$dir/answers" ||
    { echo "pexolin-batch failed on $shape" >&2; exit 1; }
  timed_runs "$dir/times.json" "$rounds" batch "$batch --jobs 1 --files-from $dir/list" \
    floor "$work/batch_floor $dir/list"
  mine="$(run_time "$dir/times.json" batch)"
  floor="$(run_time "$dir/times.json" floor)"
  awk -v shape="$shape" -v bytes="$bytes" -v n="$entries" -v mine="$mine" -v floor="$floor" \
    'BEGIN { printf "| %s | %d | %.1f | %.1f | %.2f |\n", shape, bytes, mine / n * 1e6,
             floor / n * 1e6, mine / floor }'
done
