#!/usr/bin/env bash
# Files per second: pexolin.solve_many on 1, 2, 4 and 8 threads against
# pexolin-batch --jobs of the same count, then pexolin.dask on a local
# cluster of 1, 2, 4 and 8 worker processes, over the same random files.
#   bash bench/python_speed.sh [BUILD] [COUNT]
set -euo pipefail
build="$(cd "${1:-build-release}" && pwd)"
count="${2:-100000}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/in"
"$build/pexolin-random-inputs" "$dir/in" "$count" 7 >"$dir/list"
export PYTHONPATH="$build/python"
for n in 1 2 4 8; do
  start=$(date +%s.%N)
  "$build/pexolin-batch" --jobs "$n" --files-from "$dir/list" >/dev/null || true
  end=$(date +%s.%N)
  batch=$(echo "$count / ($end - $start)" | bc)
  python=$(/usr/bin/python3 - "$dir/list" "$n" <<'PY'
import sys, time, pexolin
paths = open(sys.argv[1]).read().split()
start = time.perf_counter()
pexolin.solve_many(paths, jobs=int(sys.argv[2]))
print(int(len(paths) / (time.perf_counter() - start)))
PY
)
  echo "threads/jobs $n: solve_many $python files/s, pexolin-batch $batch files/s"
done
/usr/bin/python3 "$(dirname "$0")/python_cluster_speed.py" "$dir/list" 1 2 4 8
