#!/usr/bin/env bash
# Measures the whole pexolin run against the C floor (bench/floor.c) on the
# four heavy inputs: instructions with callgrind, wall time with hyperfine.
#
#   bash bench/measure.sh [PEXOLIN_BINARY [OTHER_PEXOLIN_BINARY]]
#
# Without a binary it builds the release preset. A second pexolin binary (an
# earlier build, say) is measured beside the first. Needs gcc, awk, valgrind
# and hyperfine; results go to standard output, scratch files to $WORK
# (default: a new temporary folder); RUNS sets hyperfine's runs per command.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
use_scratch measure

pexolin="${1:-}"
if [ -z "$pexolin" ]; then
  build_release
  pexolin="$root/build-release/pexolin"
fi
pexolin="$(realpath "$pexolin")"
other="${2:+$(realpath "$2")}"

# The floor is built as a plain C program would be: system gcc, -O2,
# dynamically linked against the C library.
gcc -O2 -o "$work/floor" "$here/floor.c"

kinds=(descending random completion ties)
for kind in "${kinds[@]}"; do
  mkdir -p "$work/$kind"
  awk -v kind="$kind" -f "$here/heavy_input.awk" > "$work/$kind/8-pexo~1.in"
done

instructions() {  # binary, folder: total Ir of one run
  (cd "$2" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
     sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
}

echo "| input | pexolin Ir |${other:+ other pexolin Ir |} C floor Ir | answer |"
echo "| --- | ---: |${other:+ ---: |} ---: | --- |"
for kind in "${kinds[@]}"; do
  dir="$work/$kind"
  mine="$(instructions "$pexolin" "$dir")"
  answer="$(tr -d '\r\n' < "$dir/pexolin.out")"
  if [ -n "$other" ]; then
    theirs="$(instructions "$other" "$dir")"
    [ "$(tr -d '\r\n' < "$dir/pexolin.out")" = "$answer" ] || answer="$answer (differs!)"
  fi
  floor="$(instructions "$work/floor" "$dir")"
  echo "| $kind | $mine |${other:+ $theirs |} $floor | $answer |"
done

echo
for kind in "${kinds[@]}"; do
  (cd "$work/$kind" &&
   hyperfine -N --warmup 20 --runs "${RUNS:-200}" --style none --export-markdown "$work/$kind.md" \
     -n pexolin "$pexolin" ${other:+-n other "$other"} -n floor "$work/floor" >/dev/null)
  echo "$kind:"
  cat "$work/$kind.md"
  echo
done
