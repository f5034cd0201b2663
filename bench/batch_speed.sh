#!/usr/bin/env bash
# Files per second: pexolin-batch with 1, 2, 4 and all cores' workers, against
# the way a user solves a set of files without it, a shell loop that gives
# every file a directory of its own, copies it in as the input, runs pexolin
# there and reads the answer back.
#
#   bash bench/batch_speed.sh [BUILD_DIR]
#
# BUILD_DIR (default: the release preset's, built first) holds pexolin,
# pexolin-batch and pexolin-random-inputs, which writes COUNT random files
# (default 10000) of every family the tests use. hyperfine times ROUNDS
# (default 3) runs of each batch, and the fastest is shown. Both ways must print the same
# lines. Scratch files go to $WORK (default: a new temporary folder).
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch speed
count="${COUNT:-10000}"
rounds="${ROUNDS:-3}"

build="${1:-}"
if [ -z "$build" ]; then
  build_release
  build="$root/build-release"
fi
build="$(realpath "$build")"
pexolin="$build/pexolin"
batch="$build/pexolin-batch"

rm -rf "$work/inputs" "$work/loop"
mkdir -p "$work/inputs" "$work/loop"
"$build/pexolin-random-inputs" "$work/inputs" "$count" 2026 > "$work/list"

# Seconds that "${@:2}" takes with its output into $1. Its status does not
# matter: pexolin-batch ends with 1 when some files stop, as they should.
# Seconds that "$@" takes, its output in $1: the shell loop, run once.
seconds() {
  local out="$1" start=$EPOCHREALTIME
  shift
  "$@" > "$out" || true
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}

# The loop, as a user would write it: the lines it prints are the batch's.
user_loop() {
  local n=0 file dir message answer
  while IFS= read -r file; do
    dir="$work/loop/$n"
    n=$((n + 1))
    mkdir "$dir"
    if [ -d "$file" ]; then
      mkdir "$dir/8-pexo~1.in"
    elif [ -e "$file" ]; then
      cp "$file" "$dir/8-pexo~1.in"
    fi
    if message="$(cd "$dir" && "$pexolin")"; then
      IFS= read -r answer < "$dir/pexolin.out"
      printf '%s\t%s\n' "$file" "${answer%$'\r'}"
    else
      printf '%s\t%s\n' "$file" "${message%$'\r'}"
    fi
  done < "$work/list"
}

loop_time="$(seconds "$work/loop.out" user_loop)"
cores="$(nproc)"
echo "$count files; $cores cores ($(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1))"
echo
echo "| way | seconds | files/s | against the loop |"
echo "| --- | ---: | ---: | ---: |"
awk -v n="$count" -v t="$loop_time" 'BEGIN { printf "| shell loop running pexolin | %.2f | %.0f | 1.0x |\n", t, n / t }'
for jobs in 1 2 4 "$cores"; do
  "$batch" --jobs "$jobs" --files-from "$work/list" > "$work/batch.out" || true
  timed_runs "$work/jobs-$jobs.json" "$rounds" batch "$batch --jobs $jobs --files-from $work/list"
  best="$(run_time "$work/jobs-$jobs.json" batch min)"
  cmp -s "$work/batch.out" "$work/loop.out" ||
    { echo "pexolin-batch --jobs $jobs printed other lines than the loop" >&2; exit 1; }
  awk -v n="$count" -v t="$best" -v l="$loop_time" -v j="$jobs" \
    'BEGIN { printf "| pexolin-batch --jobs %s | %.3f | %.0f | %.0fx |\n", j, t, n / t, l / t }'
done
