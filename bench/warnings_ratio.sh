#!/usr/bin/env bash
# What --warnings costs in pexolin-batch --jobs 1: the time per file with
# and without it, over the same list of files, per shape of input
# (bench/shape_input.awk), and for files that stop on their first edge line
# (distinct files whose line 2 holds a bad token).
#
#   bash bench/warnings_ratio.sh [PEXOLIN_BATCH_BINARY]
#
# Without a binary it builds the release preset. FILES distinct files per
# shape (default 300) are listed REPEAT times (default 10); hyperfine runs
# each ROUNDS times (default 7), and the table shows the median time of
# each per file and their ratio. Set CPU to pin the runs to one core.
# Scratch files go to $WORK (default: a new temporary folder). Needs awk,
# hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch warnings
files="${FILES:-300}"
repeat="${REPEAT:-10}"
rounds="${ROUNDS:-7}"
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")

batch="${1:-}"
if [ -z "$batch" ]; then
  build_release
  batch="$root/build-release/pexolin-batch"
fi
batch="$(realpath "$batch")"


echo "| shape | plain, us per file | --warnings, us per file | ratio |"
echo "| --- | ---: | ---: | ---: |"
for shape in distinct few-weights small few-nodes stopped; do
  dir="$work/$shape"
  if [ "$shape" = stopped ]; then
    shape_lists distinct "$dir" "$files" "$repeat"
    for f in "$dir"/*.in; do
      awk 'NR == 2 { print "1 x 3 4\r"; next } { print }' "$f" > "$f.tmp" && mv "$f.tmp" "$f"
    done
  else
    shape_lists "$shape" "$dir" "$files" "$repeat"
  fi
  entries="$(wc -l < "$dir/list")"
  timed_runs "$dir/times.json" "$rounds" plain "$batch --jobs 1 --files-from $dir/list" \
    warnings "$batch --jobs 1 --warnings --files-from $dir/list"
  plain="$(run_time "$dir/times.json" plain)"
  warned="$(run_time "$dir/times.json" warnings)"
  awk -v shape="$shape" -v n="$entries" -v plain="$plain" -v warned="$warned" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.2f |\n", shape, plain / n * 1e6, warned / n * 1e6,
             warned / plain }'
done
