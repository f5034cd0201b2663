#!/usr/bin/env bash
# What pexolin-explain's full text report costs against a plain pexolin run
# on the same 5000-line file (bench/shape_input.awk, shape SHAPE, default
# distinct): whole processes, side by side in one run.
#
#   bash bench/explain_ratio.sh [BUILD_FOLDER]
#
# BUILD_FOLDER holds pexolin and pexolin-explain; without one it builds the
# release preset. hyperfine runs each RUNS times (default 200); the table
# shows the median time of one run of each and their ratio. To pin the runs
# to one core, run the script under taskset -c N. Scratch files go to $WORK
# (default: a new temporary folder). Needs awk, hyperfine and jq.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch explain
shape="${SHAPE:-distinct}"
runs="${RUNS:-200}"

build="${1:-}"
if [ -z "$build" ]; then
  build_release
  build="$root/build-release"
fi
pexolin="$(realpath "$build/pexolin")"
explain="$(realpath "$build/pexolin-explain")"

# pexolin reads its fixed input name and writes its result in the folder it
# runs in; explain is given the same file by name.
cd "$work"
awk -v kind="$shape" -v seed=1 -f "$here/shape_input.awk" > 8-pexo~1.in
"$explain" 8-pexo~1.in > report.txt || true

# $runs runs of "$@", their output thrown away.
WARMUP="${WARMUP:-10}" timed_runs times.json "$runs" pexolin "$pexolin" \
  explain "$explain 8-pexo~1.in"
plain="$(run_time times.json pexolin)"
explained="$(run_time times.json explain)"
echo "| shape | lines | report bytes | pexolin, ms a run | pexolin-explain, ms a run | ratio |"
echo "| --- | ---: | ---: | ---: | ---: | ---: |"
awk -v shape="$shape" -v lines="$(($(wc -l < 8-pexo~1.in) - 1))" \
  -v bytes="$(wc -c < report.txt)" -v plain="$plain" -v explained="$explained" \
  'BEGIN { printf "| %s | %d | %d | %.2f | %.2f | %.1f |\n", shape, lines, bytes,
           plain * 1e3, explained * 1e3, explained / plain }'
