"""pexolin on a Dask cluster: a list of paths solved on a distributed.Client.

A task costs far more than a file (a round trip through the scheduler, some
milliseconds), so each task solves a chunk of many files, and the outcomes
come back chunk by chunk, in the order of the paths. Each chunk's outcome is
taken once, by its place in the list: when a worker dies, the scheduler runs
its chunks again on the others, and every file still has exactly one outcome.
The files must be readable at the same paths on every worker (a shared file
system).

    from distributed import Client
    import pexolin.dask

    client = Client("tcp://scheduler:8786")
    run = pexolin.dask.solve(client, paths)
    for path, outcome in run:
        print(path, outcome.line, sep="\\t")
    print("lost:", run.lost_workers)
"""

from __future__ import annotations

import logging
import os
from collections import deque
from typing import Deque, Iterator, List, Optional, Sequence, Tuple

import pexolin

__all__ = ["ClusterRun", "solve"]

logger = logging.getLogger("pexolin.dask")

# A chunk: at some 10 to 200 µs a file, 1000 files are about 10 to 200 ms of
# work, well above what the task itself costs.
DEFAULT_CHUNK = 1000


def _solve_chunk(paths: List[str]) -> Tuple[str, List[pexolin.Outcome]]:
    """Runs on a worker: one chunk, on the task's own thread (the worker's
    other threads take other chunks)."""
    from distributed import get_worker

    return get_worker().address, pexolin.solve_many(paths, jobs=1)


def _removals(client) -> List[Tuple[float, str]]:
    """The scheduler's record of the workers it removed, oldest first."""
    return [(when, event["worker"]) for when, event in client.get_events("all")
            if isinstance(event, dict) and event.get("action") == "remove-worker"]


class ClusterRun:
    """Iterates over (path, outcome) in the order of `paths`.

    `lost_workers` names, in the order lost, the workers the scheduler
    removed while the run went on; each loss is also logged as a warning on
    the "pexolin.dask" logger. `solved_by` counts the chunks each worker gave.
    """

    def __init__(self, client, paths: Sequence, chunk_size: int = DEFAULT_CHUNK,
                 ahead: Optional[int] = None):
        if isinstance(chunk_size, bool) or not isinstance(chunk_size, int):
            raise TypeError(f"chunk_size must be an int, not {type(chunk_size).__name__}")
        if chunk_size < 1:
            raise ValueError(f"chunk_size must be at least 1, not {chunk_size}")
        if isinstance(paths, (str, bytes, bytearray, memoryview, os.PathLike)):
            raise TypeError("paths must be a list of paths, not one path or bytes")
        # Checked here, not on a worker: a wrong path type is the caller's.
        self._paths = [os.fspath(p) for p in paths]
        for p in self._paths:
            if not isinstance(p, str):
                raise TypeError(f"each path must be a str or os.PathLike, not {type(p).__name__}")
        self._client = client
        self._chunk = chunk_size
        # Chunks in flight: enough to keep every worker thread busy while the
        # oldest is taken, few enough that a million files are not all
        # submitted (and held) at once.
        threads = sum(w["nthreads"] for w in client.scheduler_info()["workers"].values())
        self._ahead = ahead if ahead is not None else max(4, 3 * threads)
        self.lost_workers: List[str] = []
        self.solved_by: dict = {}
        self._removed_before = len(_removals(client))

    def _note_losses(self) -> None:
        removals = _removals(self._client)[self._removed_before:]
        for _, worker in removals[len(self.lost_workers):]:
            self.lost_workers.append(worker)
            logger.warning("worker %s was lost; its chunks are solved again on the others",
                           worker)

    def __iter__(self) -> Iterator[Tuple[str, pexolin.Outcome]]:
        starts = range(0, len(self._paths), self._chunk)
        pending: Deque = deque()
        submitted = iter(starts)

        def submit_one() -> bool:
            start = next(submitted, None)
            if start is None:
                return False
            chunk = self._paths[start:start + self._chunk]
            # pure=False: the same list of paths solved again is a new task,
            # the files may have changed. retries: a task on a dying worker
            # is run again by the scheduler anyway; this covers a failure in
            # between.
            pending.append((start, self._client.submit(_solve_chunk, chunk, pure=False,
                                                       retries=2)))
            return True

        while len(pending) < self._ahead and submit_one():
            pass
        while pending:
            start, future = pending.popleft()
            worker, outcomes = future.result()
            future.release()
            submit_one()
            chunk = self._paths[start:start + self._chunk]
            if len(outcomes) != len(chunk):
                raise RuntimeError(f"chunk at {start} came back with {len(outcomes)} outcomes "
                                   f"for {len(chunk)} files")
            self.solved_by[worker] = self.solved_by.get(worker, 0) + 1
            self._note_losses()
            yield from zip(chunk, outcomes)
        self._note_losses()


def solve(client, paths: Sequence, chunk_size: int = DEFAULT_CHUNK,
          ahead: Optional[int] = None) -> ClusterRun:
    """Solves `paths` on the cluster of `client` in chunks of `chunk_size`
    files; iterate over the result for (path, outcome) in input order."""
    return ClusterRun(client, paths, chunk_size, ahead)
