#!/usr/bin/env bash
# Files per second of two pexolin-batch binaries side by side, at --jobs 1
# and --jobs 4, over the same lists of files of the four shapes of
# bench/batch_ratio.sh, measured by hyperfine.
#
#   bash bench/pool_compare.sh BASE_BINARY [NEW_BINARY]
#
# Without NEW_BINARY it builds the release preset. FILES distinct files per
# shape (default 300) are listed REPEAT times (default 20); hyperfine runs
# each command RUNS times (default 15) after two warm-ups. The table shows
# each binary's files per second (from hyperfine's median) and the new one's
# as a share of the base's. Scratch files go to $WORK (default: a new
# temporary folder). Needs hyperfine, jq and awk.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch pool
files="${FILES:-300}"
repeat="${REPEAT:-20}"
runs="${RUNS:-15}"
[ "$#" -ge 1 ] || { echo "usage: $0 BASE_BINARY [NEW_BINARY]" >&2; exit 2; }
base="$(realpath "$1")"
new="${2:-}"
if [ -z "$new" ]; then
  build_release
  new="$root/build-release/pexolin-batch"
fi
new="$(realpath "$new")"

echo "| shape | --jobs | base, files/s | new, files/s | new / base |"
echo "| --- | ---: | ---: | ---: | ---: |"
for shape in distinct few-weights small few-nodes; do
  dir="$work/$shape"
  shape_lists "$shape" "$dir" "$files" "$repeat"
  entries="$(wc -l < "$dir/list")"
  # Both must give the same lines, or the comparison is not of like with like.
  cmp -s <("$base" --jobs 4 --files-from "$dir/list") <("$new" --jobs 4 --files-from "$dir/list") ||
    { echo "the binaries differ on $shape" >&2; exit 1; }
  for jobs in 1 4; do
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$dir/$jobs.json" \
      "$base --jobs $jobs --files-from $dir/list" \
      "$new --jobs $jobs --files-from $dir/list" > /dev/null
    jq -r --arg shape "$shape" --arg jobs "$jobs" --argjson n "$entries" '
      [.results[].median] as [$b, $w]
      | "| \($shape) | \($jobs) | \($n / $b | floor) | \($n / $w | floor) | \(($b / $w * 100 | round))% |"' \
      "$dir/$jobs.json"
  done
done
