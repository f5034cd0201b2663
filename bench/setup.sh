# Sourced by the scripts in bench/ after their `set -euo pipefail`: where
# they lie, the source tree, a scratch folder and a quiet release build.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

# Sets work to $WORK, made if need be, or else to a new temporary folder
# named after the script ($1), so that runs never share scratch files
# unasked.
use_scratch() {
  work="${WORK:-$(mktemp -d "/tmp/pexolin-$1-XXXXXX")}"
  mkdir -p "$work"
}

# Seconds, with microseconds, that "$@" takes with its output thrown away;
# a failing status is the timed program's own answer, not the script's.
seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" > /dev/null || true
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f", $2 - $1 }'
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Builds the release preset into $root/build-release; only a failure speaks,
# so that the script's own output stays a table.
build_release() {
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
}

# Writes $2/0.in .. $2/($3 - 1).in of shape $1 (a shape of shape_input.awk,
# or no-nodes: "0 0"), each from its own seed, unless they are there already;
# then $2/once lists them and $2/list lists them $4 times.
shape_lists() {
  local shape="$1" dir="$2" files="$3" repeat="$4" i r
  mkdir -p "$dir"
  : > "$dir/once"
  for ((i = 0; i < files; ++i)); do
    if [ ! -e "$dir/$i.in" ]; then
      if [ "$shape" = no-nodes ]; then
        printf '0 0\r\n' > "$dir/$i.in"
      else
        awk -v kind="$shape" -v seed="$((i + 1))" -f "$here/shape_input.awk" > "$dir/$i.in"
      fi
    fi
    echo "$dir/$i.in" >> "$dir/once"
  done
  : > "$dir/list"
  for ((r = 0; r < repeat; ++r)); do cat "$dir/once" >> "$dir/list"; done
}
