"""pexolin on a Dask cluster: a list of paths solved on a distributed.Client.

A task costs far more than a file (a round trip through the scheduler, some
milliseconds), so each task solves a chunk of many files, and the outcomes
come back chunk by chunk, in the order of the paths. Each chunk's outcome is
taken once, by its place in the list: when a worker dies, the scheduler runs
its chunks again on the others, and every file still has exactly one outcome.
The files must be readable at the same paths on every worker (a shared file
system); relative paths are made absolute on the client. Before the first
chunk, every worker is checked: the module imports there, at the client's
__version__, and the first path exists. When no worker is left for
`timeout` seconds, the run raises ClusterLost instead of waiting on.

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
import sys
import time
from collections import deque
from typing import Deque, Dict, Iterator, List, Optional, Sequence, Tuple

import pexolin

__all__ = ["ClusterLost", "ClusterRun", "WorkerCheckFailed", "solve"]

logger = logging.getLogger("pexolin.dask")

# A chunk: at some 10 to 200 µs a file, 1000 files are about 10 to 200 ms of
# work, well above what the task itself costs.
DEFAULT_CHUNK = 1000


def _solve_chunk(paths: List[str]) -> Tuple[str, List[pexolin.Outcome]]:
    """Runs on a worker: one chunk, on the task's own thread (the worker's
    other threads take other chunks)."""
    from distributed import get_worker

    return get_worker().address, pexolin.solve_many(paths, jobs=1)


# Runs on every worker before a run. Made from source here, so that it is
# sent by value: a worker without the module can still run it and say so.
_CHECK_SOURCE = """
def check(version, path):
    import os
    try:
        import pexolin
    except Exception as error:
        return f"cannot import pexolin ({type(error).__name__}: {error})"
    found = getattr(pexolin, "__version__", None)
    if found != version:
        return f"has pexolin {found}, not the client's {version}"
    if not os.path.exists(path):
        return f"has no file at {path} (the files must be at the same paths on every worker)"
    return None
"""
_namespace = {"__name__": "pexolin_worker_check"}
exec(_CHECK_SOURCE, _namespace)  # noqa: S102 - our own constant source
_check_worker = _namespace["check"]
del _namespace


class WorkerCheckFailed(RuntimeError):
    """A worker cannot take part: `problems` maps its address to what is wrong."""

    def __init__(self, problems: Dict[str, str]):
        super().__init__("; ".join(f"worker {w} {p}" for w, p in sorted(problems.items())))
        self.problems = problems


class ClusterLost(RuntimeError):
    """No worker was left for the run's timeout: `lost_workers` were lost, and
    `missing` files have no outcome (those already yielded stay valid)."""

    def __init__(self, lost_workers: List[str], missing: int, timeout: float):
        super().__init__(f"no worker left for {timeout:g} s; lost: "
                         f"{', '.join(lost_workers) or 'none named by the scheduler'}; "
                         f"{missing} files have no outcome")
        self.lost_workers = lost_workers
        self.missing = missing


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
                 ahead: Optional[int] = None, timeout: float = 60, progress: bool = False):
        _positive_int(chunk_size, "chunk_size")
        if ahead is not None:
            _positive_int(ahead, "ahead")
        if isinstance(timeout, bool) or not isinstance(timeout, (int, float)) or \
                not timeout > 0:
            raise ValueError(f"timeout must be a number of seconds above 0, not {timeout!r}")
        if isinstance(paths, (str, bytes, bytearray, memoryview, os.PathLike)):
            raise TypeError("paths must be a list of paths, not one path or bytes")
        # Checked here, not on a worker: a wrong path type is the caller's.
        # Absolute here, as a worker's working folder is its own.
        self._paths = []
        for p in paths:
            p = os.fspath(p) if isinstance(p, (str, os.PathLike)) else p
            if not isinstance(p, str):
                raise TypeError(f"each path must be a str or os.PathLike, not {type(p).__name__}")
            self._paths.append(os.path.abspath(p))
        self._client = client
        self._chunk = chunk_size
        self._timeout = float(timeout)
        self._progress = progress
        workers = client.scheduler_info()["workers"]
        # Chunks in flight: enough to keep every worker thread busy while the
        # oldest is taken, few enough that a million files are not all
        # submitted (and held) at once.
        threads = sum(w["nthreads"] for w in workers.values())
        self._ahead = ahead if ahead is not None else max(4, 3 * threads)
        self.lost_workers: List[str] = []
        self.solved_by: dict = {}
        #: files with an outcome yielded so far
        self.done = 0
        self._removed_before = len(_removals(client))
        if self._paths:
            checked = client.run(_check_worker, pexolin.__version__, self._paths[0])
            problems = {w: p for w, p in checked.items() if p is not None}
            if problems:
                raise WorkerCheckFailed(problems)

    def __len__(self) -> int:
        return len(self._paths)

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

        bar = None
        if self._progress:
            from tqdm import tqdm
            bar = tqdm(total=len(self._paths), unit="file", file=sys.stderr)
        try:
            while len(pending) < self._ahead and submit_one():
                pass
            while pending:
                start, future = pending.popleft()
                worker, outcomes = self._result(future)
                future.release()
                submit_one()
                chunk = self._paths[start:start + self._chunk]
                if len(outcomes) != len(chunk):
                    raise RuntimeError(f"chunk at {start} came back with {len(outcomes)} "
                                       f"outcomes for {len(chunk)} files")
                self.solved_by[worker] = self.solved_by.get(worker, 0) + 1
                self._note_losses()
                for pair in zip(chunk, outcomes):
                    self.done += 1
                    yield pair
                if bar is not None:
                    bar.update(len(chunk))
            self._note_losses()
        finally:
            for _, future in pending:
                future.cancel()
            if bar is not None:
                bar.close()

    def _result(self, future):
        """The chunk's result; ClusterLost when no worker is left for the timeout."""
        from distributed import TimeoutError as DaskTimeout

        alone_since = None
        while True:
            try:
                return future.result(timeout=min(1.0, self._timeout))
            except (DaskTimeout, TimeoutError):
                pass
            if self._client.scheduler_info().get("workers"):
                alone_since = None
            elif alone_since is None:
                alone_since = time.monotonic()
            elif time.monotonic() - alone_since >= self._timeout:
                self._note_losses()
                raise ClusterLost(list(self.lost_workers), len(self._paths) - self.done,
                                  self._timeout) from None


def _positive_int(value, name: str) -> None:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if value < 1:
        raise ValueError(f"{name} must be at least 1, not {value}")


def solve(client, paths: Sequence, chunk_size: int = DEFAULT_CHUNK,
          ahead: Optional[int] = None, timeout: float = 60,
          progress: bool = False) -> ClusterRun:
    """Solves `paths` on the cluster of `client` in chunks of `chunk_size`
    files, `ahead` chunks in flight; iterate over the result for (path,
    outcome) in input order. Raises WorkerCheckFailed at once when a worker
    cannot take part, and ClusterLost, while iterating, when no worker was
    left for `timeout` seconds. `progress` shows a tqdm bar on standard error.
    """
    return ClusterRun(client, paths, chunk_size, ahead, timeout, progress)
