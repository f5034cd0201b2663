"""Files per second of pexolin.dask on a local cluster of N worker processes
(one thread each), over the paths in LIST:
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
            start = time.perf_counter()
            solved = sum(1 for _ in pexolin.dask.solve(client, paths))
            seconds = time.perf_counter() - start
            print(f"cluster of {n} workers: {int(solved / seconds)} files/s")


if __name__ == "__main__":  # the workers, spawned, import this file again
    main()
