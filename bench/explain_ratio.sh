#!/usr/bin/env bash
# What pexolin-explain's full text report costs against a plain pexolin run
# on the same 5000-line file (bench/shape_input.awk, shape SHAPE, default
# distinct): whole processes, side by side in one run.
#
#   bash bench/explain_ratio.sh [BUILD_FOLDER]
#
# BUILD_FOLDER holds pexolin and pexolin-explain; without one it builds the
# release preset. Each round times RUNS runs of pexolin (default 20), then
# as many of pexolin-explain, ROUNDS times (default 21); the table shows the
# median time of one run of each and the median of the rounds' own ratios.
# To pin the runs to one core, run the script under taskset -c N. Scratch
# files go to $WORK (default: a new temporary folder). Needs awk.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch explain
shape="${SHAPE:-distinct}"
runs="${RUNS:-20}"
rounds="${ROUNDS:-21}"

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
repeat() {
  local i
  for ((i = 0; i < runs; ++i)); do "$@" > /dev/null || true; done
}

: > plain.times
: > explain.times
: > ratios
for ((r = 0; r < rounds; ++r)); do
  plain="$(seconds repeat "$pexolin")"
  explained="$(seconds repeat "$explain" 8-pexo~1.in)"
  echo "$plain" >> plain.times
  echo "$explained" >> explain.times
  awk -v a="$plain" -v b="$explained" 'BEGIN { print b / a }' >> ratios
done
plain="$(median < plain.times)"
explained="$(median < explain.times)"
echo "| shape | lines | report bytes | pexolin, ms a run | pexolin-explain, ms a run | ratio |"
echo "| --- | ---: | ---: | ---: | ---: | ---: |"
awk -v shape="$shape" -v lines="$(($(wc -l < 8-pexo~1.in) - 1))" \
  -v bytes="$(wc -c < report.txt)" -v n="$runs" -v plain="$plain" -v explained="$explained" \
  -v ratio="$(median < ratios)" \
  'BEGIN { printf "| %s | %d | %d | %.2f | %.2f | %.1f |\n", shape, lines, bytes,
           plain / n * 1e3, explained / n * 1e3, ratio }'
