#!/usr/bin/env bash
# pexolin-batch --jobs 1 against the physical floor (bench/two_reads.c: every
# file opened, read() to its end twice in 64 KiB blocks, closed), side by
# side in one run, over the shapes a file can take. A second floor, "two
# opens", closes the file and opens it again for its second reading, as
# pexolin must.
#
#   bash bench/floor_shapes.sh [NAME=]BINARY...
#
# Each BINARY is a pexolin-batch; several are timed in the same rounds (for
# a before and after). Per shape FILES distinct files (default 100) are
# listed until the list holds COPIES entries (default 4000); the mixed
# shape is 2,000 files of every family of pexolin-random-inputs (RANDOM_INPUTS,
# default build-release/pexolin-random-inputs), listed twice. In each of
# ROUNDS rounds (default 7) the binaries and the floors run over the list in
# turn, the order turning from round to round, all pinned to core CPU
# (default 7). The table shows each one's median µs per file and the median
# of the rounds' own ratios to the first floor. SHAPES (default: all) picks
# shapes; FAMILIES=1 adds a row for each family of the mixed shape. Scratch
# files go to $WORK (default: a new temporary folder), where a second run
# finds the files of the first. Needs gcc and awk.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
[ $# -gt 0 ] || { echo "usage: bash bench/floor_shapes.sh [NAME=]BINARY..." >&2; exit 64; }
use_scratch floor
files="${FILES:-100}"
copies="${COPIES:-4000}"
rounds="${ROUNDS:-7}"
cpu="${CPU:-7}"
random_inputs="${RANDOM_INPUTS:-$root/build-release/pexolin-random-inputs}"
names=() binaries=()
for arg in "$@"; do
  if [[ "$arg" == *=* ]]; then names+=("${arg%%=*}"); else names+=("$(basename "$arg")"); fi
  binaries+=("$(realpath "${arg#*=}")")
done
# Built as a plain C program would be: system gcc, -O2.
gcc -O2 -o "$work/two_reads" "$here/two_reads.c"

# name, label, and how a file is made: shapes_input.awk's variables, or a
# special maker below.
all_shapes=(
  "descending|4,950 descending edge lines|nodes=100 lines=4950 order=descending"
  "shuffled|4,950 shuffled|nodes=100 lines=4950"
  "free|100 lines, mostly free pairs|nodes=100 lines=100"
  "ties|4,950 ties −2..2|nodes=100 lines=4950 weights=few"
  "six|6 nodes|nodes=6 lines=15"
  "stop2|stops on line 2|stop2"
  "mixed|2,000 mixed random files|mixed"
  "tabs|4,950 shuffled, tabs for spaces|tabs"
)

# Writes the files of one shape into $1 and lists them in $1/once.
make_files() {
  local dir="$1" how="$2" i
  mkdir -p "$dir"
  if [ "$how" = mixed ]; then
    [ -s "$dir/once" ] || "$random_inputs" "$dir" 2000 33 > "$dir/once"
    return
  fi
  : > "$dir/once"
  for ((i = 0; i < files; ++i)); do
    if [ ! -s "$dir/$i.in" ]; then
      if [ "$how" = tabs ]; then
        awk -v nodes=100 -v lines=4950 -v seed="$((i + 1))" -f "$here/shapes_input.awk" |
          tr ' ' '\t' > "$dir/$i.in"
      elif [ "$how" = stop2 ]; then
        # A shuffled file whose first edge line names node 101: the load stops
        # there, the floor still reads all of it twice.
        awk -v nodes=100 -v lines=4950 -v seed="$((i + 1))" -f "$here/shapes_input.awk" |
          awk 'NR == 2 { $1 = 101; printf "%s\r\n", $0; next } { print }' RS='\r\n' ORS='\r\n' > "$dir/$i.in"
      else
        read -r -a vars <<< "$how"
        args=()
        for v in "${vars[@]}"; do args+=(-v "$v"); done
        awk "${args[@]}" -v seed="$((i + 1))" -f "$here/shapes_input.awk" > "$dir/$i.in"
      fi
    fi
    echo "$dir/$i.in" >> "$dir/once"
  done
}

pinned_seconds() {
  local start end
  start=$EPOCHREALTIME
  taskset -c "$cpu" "$@" > /dev/null 2>&1 || true
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

echo "$rounds rounds on core $cpu; µs per file, medians; ratio: to the two reads, median of the rounds' ratios"
echo
header="| shape |"
rule="| --- |"
for n in "${names[@]}"; do header+=" $n |"; rule+=" ---: |"; done
header+=" two reads | two opens |"
rule+=" ---: | ---: |"
for n in "${names[@]}"; do header+=" $n / two reads |"; rule+=" ---: |"; done
echo "$header"
echo "$rule"
# Times every program over $1/once, listed until COPIES entries, ROUNDS
# rounds, and prints the table's row for it, labelled $2.
time_row() {
  local dir="$1" label="$2" per entries floor count r k who c line
  : > "$dir/list"
  per=$(wc -l < "$dir/once")
  for ((r = 0; r * per < copies; ++r)); do cat "$dir/once" >> "$dir/list"; done
  entries="$(wc -l < "$dir/list")"
  : > "$dir/times"
  # The binaries, then the two floors: columns 1 .. floor - 1, floor, floor + 1.
  floor=$((${#binaries[@]} + 1))
  count=$((floor + 1))
  for ((r = 0; r < rounds; ++r)); do
    local times=()
    for ((k = 0; k < count; ++k)); do
      who=$(((k + r) % count))
      if ((who == floor - 1)); then
        times[who]="$(pinned_seconds "$work/two_reads" "$dir/list")"
      elif ((who == floor)); then
        times[who]="$(pinned_seconds "$work/two_reads" --reopen "$dir/list")"
      else
        times[who]="$(pinned_seconds "${binaries[$who]}" --jobs 1 --files-from "$dir/list")"
      fi
    done
    echo "${times[*]}" >> "$dir/times"
  done
  line="| $label |"
  for ((c = 1; c <= count; ++c)); do
    line+=" $(awk -v c="$c" '{ print $c }' "$dir/times" | median | awk -v n="$entries" '{ printf "%.1f", $1 / n * 1e6 }') |"
  done
  for ((c = 1; c < floor; ++c)); do
    line+=" $(awk -v c="$c" -v f="$floor" '{ print $c / $f }' "$dir/times" | median | awk '{ printf "%.2f", $1 }') |"
  done
  echo "$line"
}

for entry in "${all_shapes[@]}"; do
  IFS='|' read -r shape label how <<< "$entry"
  if [ -n "${SHAPES:-}" ] && [[ " $SHAPES " != *" $shape "* ]]; then continue; fi
  dir="$work/$shape"
  make_files "$dir" "$how"
  time_row "$dir" "$label"
  if [ "$shape" = mixed ] && [ -n "${FAMILIES:-}" ]; then
    # File i of pexolin-random-inputs is of family i modulo their count, in
    # the order of InputFamily (testing/random_inputs.h).
    for ((k = 0; k < 11; ++k)); do
      mkdir -p "$work/mixed-$k"
      awk -v k="$k" '(NR - 1) % 11 == k' "$dir/once" > "$work/mixed-$k/once"
      time_row "$work/mixed-$k" "mixed, family $k"
    done
  fi
done
