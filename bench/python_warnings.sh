#!/usr/bin/env bash
# What warnings cost Python: pexolin.solve_many plain, with warnings=True
# (10 of a kind and a count per kind) and with all_warnings=True, over the
# same mixed random files, in files per second and as a multiple of plain.
#   bash bench/python_warnings.sh [BUILD] [COUNT] [JOBS]
set -euo pipefail
build="$(cd "${1:-build-release}" && pwd)"
count="${2:-20000}"
jobs="${3:-4}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/in"
"$build/pexolin-random-inputs" "$dir/in" "$count" 7 >"$dir/list"
PYTHONPATH="$build/python" /usr/bin/python3 - "$dir/list" "$jobs" <<'PY'
import statistics, sys, time, pexolin
paths = open(sys.argv[1]).read().split()
jobs = int(sys.argv[2])
def median_seconds(**options):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        pexolin.solve_many(paths, jobs=jobs, **options)
        times.append(time.perf_counter() - start)
    return statistics.median(times)
plain = median_seconds()
print(f"| solve_many, {len(paths)} mixed random files, --jobs {jobs} | files/s | times plain |")
print("| --- | ---: | ---: |")
for name, options in [("plain", {}), ("warnings=True", {"warnings": True}),
                      ("all_warnings=True", {"all_warnings": True})]:
    seconds = plain if not options else median_seconds(**options)
    print(f"| {name} | {len(paths) / seconds:.0f} | {seconds / plain:.2f} |")
PY
