"""How long pexolin-explain --lsp takes from a change to its diagnostics, on a
file of some 5,000 lines (every pair of 100 nodes on a line of its own).

usage: python3 bench/lsp_latency.py build-release/pexolin-explain [CHANGES]

Each change alternates between the clean file and one with a typo on a line
further down; the time runs from writing didChange to reading the
publishDiagnostics for that version (the server's wait for more typing
included)."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsp"))
from lsp_client import Client  # noqa: E402


def main():
    binary = sys.argv[1]
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    lines = [f"{a} {b} {(a * b) % 97} {(a + b) % 89}"
             for a in range(1, 101) for b in range(a + 1, 101)]
    clean = f"100 {len(lines)}\r\n" + "".join(line + "\r\n" for line in lines)
    count = clean.count("\r\n")
    client = Client(binary)
    client.initialize()
    uri = "untitled:bench.in"
    client.open(uri, clean)
    client.diagnostics(uri, 1)
    times = []
    for version in range(2, changes + 2):
        text = clean
        if version % 2:
            at = (version * 37) % len(lines)
            text = clean.replace(lines[at] + "\r", lines[at] + "x\r", 1)
        start = time.perf_counter()
        client.change(uri, text, version)
        found = client.diagnostics(uri, version)["diagnostics"]
        times.append((time.perf_counter() - start) * 1000)
        assert bool(found) == bool(version % 2), version
    client.call("shutdown")
    client.notify("exit")
    client.proc.wait()
    times.sort()
    print(f"{count} lines, {len(clean)} bytes, {changes} changes: "
          f"median {statistics.median(times):.1f} ms, "
          f"95th percentile {times[int(len(times) * 0.95)]:.1f} ms, max {times[-1]:.1f} ms")


main()
