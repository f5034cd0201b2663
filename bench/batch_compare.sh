#!/usr/bin/env bash
# The per-file cost of two pexolin-batch builds, --jobs 1, over the same
# lists of files, per shape of input (bench/shape_input.awk, and a network
# of no nodes, the smallest file that is read twice).
#
#   bash bench/batch_compare.sh BINARY_A BINARY_B
#
# FILES distinct files per shape (default 300) are listed REPEAT times
# (default 10) in one list. hyperfine runs each build over it ROUNDS times
# (default 9); with CPU set, both on that core alone (parent and worker then
# share it). SHAPES picks some of the shapes (default: all, as named in the
# table). The table shows, per file, the median wall time and the mean
# processor time (user and system, parent and workers) of each, and B's
# change against A. Both builds must print the same lines. Scratch files go
# to $WORK (default: a new temporary folder). Needs awk, hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch compare
files="${FILES:-300}"
repeat="${REPEAT:-10}"
rounds="${ROUNDS:-9}"
pin=()
[ -n "${CPU:-}" ] && pin=(taskset -c "$CPU")
a="$(realpath "$1")"
b="$(realpath "$2")"

# "WALL TASK": seconds of wall time and of processor time that "$@" takes,
# its output thrown away.
read -ra shapes <<<"${SHAPES:-distinct few-weights small few-nodes no-nodes}"
echo "| shape | bytes per file | A wall, µs | B wall, µs | B / A wall | A cpu, µs | B cpu, µs | B / A cpu |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for shape in "${shapes[@]}"; do
  dir="$work/$shape"
  shape_lists "$shape" "$dir" "$files" "$repeat"
  entries="$(wc -l < "$dir/list")"
  bytes="$(wc -c < "$dir/0.in")"
  "$a" --jobs 1 --files-from "$dir/once" > "$dir/a.lines" || true
  "$b" --jobs 1 --files-from "$dir/once" > "$dir/b.lines" || true
  cmp -s "$dir/a.lines" "$dir/b.lines" || { echo "the builds differ on $shape" >&2; exit 1; }
  timed_runs "$dir/times.json" "$rounds" a "$a --jobs 1 --files-from $dir/list" \
    b "$b --jobs 1 --files-from $dir/list"
  aw="$(run_time "$dir/times.json" a)"
  bw="$(run_time "$dir/times.json" b)"
  # Processor time: user and system, of the batch and the workers it waited for.
  ac="$(jq -r '.results[] | select(.command == "a") | .user + .system' "$dir/times.json")"
  bc="$(jq -r '.results[] | select(.command == "b") | .user + .system' "$dir/times.json")"
  awk -v shape="$shape" -v bytes="$bytes" -v n="$entries" \
      -v aw="$aw" -v bw="$bw" -v ac="$ac" -v bc="$bc" \
    'BEGIN { printf "| %s | %d | %.2f | %.2f | %.3f | %.2f | %.2f | %.3f |\n", shape, bytes,
             aw / n * 1e6, bw / n * 1e6, bw / aw, ac / n * 1e6, bc / n * 1e6, bc / ac }'
done
