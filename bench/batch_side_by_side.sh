#!/usr/bin/env bash
# The per-file time of several pexolin-batch binaries, --jobs 1, over the same
# lists of files of the four shapes of bench/batch_ratio.sh.
#
#   bash bench/batch_side_by_side.sh NAME=BINARY...
#
# FILES distinct files per shape (default 300) are listed REPEAT times
# (default 10); hyperfine runs every binary over the list ROUNDS times
# (default 11), and the table shows each one's median in µs per file. Set
# CPU to pin the runs to one core. Scratch files go to $WORK (default: a new
# temporary folder). Needs awk, hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch compare
files="${FILES:-300}"
repeat="${REPEAT:-10}"
rounds="${ROUNDS:-11}"
[ "$#" -gt 0 ] || { echo "usage: $0 NAME=BINARY..." >&2; exit 2; }
names=()
binaries=()
for arg in "$@"; do
  names+=("${arg%%=*}")
  binaries+=("$(realpath "${arg#*=}")")
done
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")

echo "| shape |$(printf " %s |" "${names[@]}")"
echo "| --- |$(printf ' ---: |%.0s' "${names[@]}")"
for shape in distinct few-weights small few-nodes; do
  dir="$work/$shape"
  shape_lists "$shape" "$dir" "$files" "$repeat"
  entries="$(wc -l < "$dir/list")"
  for b in "${!binaries[@]}"; do
    # Every file must end normally, or the batch is not measuring solves.
    "${binaries[$b]}" --jobs 1 --files-from "$dir/once" > /dev/null ||
      { echo "${names[$b]} failed on $shape" >&2; exit 1; }
  done
  commands=()
  for b in "${!binaries[@]}"; do
    commands+=("$b" "${binaries[$b]} --jobs 1 --files-from $dir/list")
  done
  timed_runs "$dir/times.json" "$rounds" "${commands[@]}"
  row="| $shape |"
  for b in "${!binaries[@]}"; do
    row="$row $(awk -v t="$(run_time "$dir/times.json" "$b")" -v n="$entries" \
                  'BEGIN { printf "%.1f", t / n * 1e6 }') |"
  done
  echo "$row"
done
