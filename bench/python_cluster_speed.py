"""Files per second of pexolin.dask on a local cluster of N worker processes
(one thread each), over the paths in LIST, taken as the batch's lines
(run.lines()) and as (path, Outcome) pairs:
    /usr/bin/python3 bench/python_cluster_speed.py LIST N...
"""
import sys
import time

import distributed

import pexolin.dask


def main():
    paths = open(sys.argv[1]).read().split()
    for n in map(int, sys.argv[2:]):
        with distributed.LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            for form in ("lines", "pairs"):
                start = time.perf_counter()
                run = pexolin.dask.solve(client, paths)
                if form == "lines":
                    solved = sum(block.count(b"\n") for block in run.lines())
                else:
                    solved = sum(1 for _ in run)
                seconds = time.perf_counter() - start
                print(f"cluster of {n} workers, {form}: {int(solved / seconds)} files/s")


if __name__ == "__main__":  # the workers, spawned, import this file again
    main()
