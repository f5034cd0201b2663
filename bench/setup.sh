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

# Times commands with hyperfine, without a shell: $1 is the JSON file to
# write, $2 the runs of each (after WARMUP warm-up runs, default 1), then a
# name and a command line for each command (split at blanks, so paths
# without them). A failing status is the timed program's own answer, not
# the script's. Runs under the global array pin (say taskset -c 7), if set.
timed_runs() {
  local json="$1" runs="$2" named=()
  shift 2
  while [ $# -gt 0 ]; do named+=(-n "$1" "$2"); shift 2; done
  # Its warnings (outliers, a slow first run) would break the tables: only a
  # failure shows them.
  if ! ${pin[@]+"${pin[@]}"} hyperfine -N -i --style none --warmup "${WARMUP:-1}" --runs "$runs" \
    --export-json "$json" "${named[@]}" > /dev/null 2> "$json.log"; then
    cat "$json.log" >&2
    return 1
  fi
}

# What hyperfine's JSON $1 says of the command named $2: its median run in
# seconds, or the field $3 (say min, or mean of user) when given.
run_time() { jq -r --arg n "$2" ".results[] | select(.command == \$n) | .${3:-median}" "$1"; }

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
