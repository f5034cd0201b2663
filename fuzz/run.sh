#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, then runs each for a
# bounded time (seconds, default 60) from the seed corpus in fuzz/corpus.
# New inputs collect in build-fuzz/corpus, crashes in build-fuzz/findings;
# the seed corpus is only read. Fails when any target finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DPEXOLIN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

mkdir -p "$build/findings"
status=0
for target in "$build"/*_fuzzer; do
  name="$(basename "$target" _fuzzer)"
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
         -artifact_prefix="$build/findings/$name-" "$work" "fuzz/corpus/$name" \
         2>"$build/$name.log"; then
    echo "!! $name found a problem; input in $build/findings, log in $build/$name.log"
    tail -n 40 "$build/$name.log"
    status=1
  fi
  grep -E 'DONE|^Done|stat::number_of_executed_units|stat::new_units_added' \
       "$build/$name.log" || true
  echo "corpus: $(ls "$work" | wc -l) inputs found, $(ls "fuzz/corpus/$name" | wc -l) seeds"
done
exit "$status"
