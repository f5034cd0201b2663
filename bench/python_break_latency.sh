#!/usr/bin/env bash
# How soon a Ctrl-C (SIGINT) ends pexolin.solve_many and pexolin.solve on a
# FIFO nobody writes to: the median and the worst of ROUNDS breaks, each
# sent half a second into the call.
#   bash bench/python_break_latency.sh [BUILD] [ROUNDS]
set -euo pipefail
build="$(cd "${1:-build-release}" && pwd)"
rounds="${2:-20}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/in"
"$build/pexolin-random-inputs" "$dir/in" 2000 7 >"$dir/list"
mkfifo "$dir/fifo.in"
PYTHONPATH="$build/python" /usr/bin/python3 - "$dir/list" "$dir/fifo.in" "$rounds" <<'PY'
import os, signal, statistics, subprocess, sys, time
listed, fifo, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
child = """
import sys, time, pexolin
paths = open(sys.argv[1]).read().split() * 100
calls = {"solve_many": lambda: pexolin.solve_many(paths, jobs=2),
         "fifo": lambda: pexolin.solve(sys.argv[2])}
print("ready", flush=True)
try:
    calls[sys.argv[3]]()
except KeyboardInterrupt:
    print(time.monotonic(), flush=True)
"""
for call in ("solve_many", "fifo"):
    seconds = []
    for _ in range(rounds):
        p = subprocess.Popen([sys.executable, "-c", child, listed, fifo, call],
                             stdout=subprocess.PIPE, text=True)
        assert p.stdout.readline() == "ready\n"
        time.sleep(0.5)
        sent = time.monotonic()
        p.send_signal(signal.SIGINT)
        ended = float(p.stdout.readline())
        p.wait()
        seconds.append(ended - sent)
    print(f"{call}: median {statistics.median(seconds) * 1000:.1f} ms, "
          f"worst {max(seconds) * 1000:.1f} ms over {rounds} breaks")
PY
