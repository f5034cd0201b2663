"""pexolin on a Dask cluster: a list of paths solved on a distributed.Client.

A task costs far more than a file (a round trip through the scheduler, some
milliseconds), so each task solves a chunk of many files with pexolin-batch's
own code and sends back the batch's lines for them as one bytes object. The
chunks come back in the order of the paths, each taken once: when a worker
dies, the scheduler runs its chunks again on the others.

The files must be readable at the same paths on every worker (a shared file
system); relative paths are made absolute on the client. Every chunk checks,
on the worker that runs it, that the module imports there at the client's
version and that each folder of its files is the client's (by the folder's
inode, which a network file system keeps the same on every host; the device
number it does not). A chunk that fails the check gives no outcome: it is
solved again on another worker, and the worker is named in `lost_workers`
and in a warning. A file that is missing everywhere is an outcome (002), as
in the batch.

    from distributed import Client
    import pexolin.dask

    client = Client("tcp://scheduler:8786")
    run = pexolin.dask.solve(client, paths)
    for block in run.lines():         # the batch's lines, chunk by chunk
        sys.stdout.buffer.write(block)
    print("lost:", run.lost_workers)

Iterating over the run itself gives (path, Outcome) pairs instead.
"""

from __future__ import annotations

import logging
import os
import sys
import time
from collections import deque
from typing import Deque, Dict, Iterable, Iterator, List, Optional, Tuple

import pexolin

__all__ = ["ClusterLost", "ClusterRun", "SchedulerLost", "WorkerCheckFailed", "solve"]

logger = logging.getLogger("pexolin.dask")

# A chunk: at some 10 to 200 µs a file, 2000 files are about 20 to 400 ms of
# work, well above what the task itself costs.
DEFAULT_CHUNK = 2000
# The least time a chunk is given before a copy of it goes to another worker.
LEAST_DEADLINE = 30.0
# ... and the multiple of the median chunk time it is given otherwise.
DEADLINE_MEDIANS = 20
# How long a finished chunk's result may take to come from its worker.
FETCH_SECONDS = 5.0
# How often, at most, the scheduler's list of workers is asked for.
POLL_SECONDS = 1.0

# Runs on a worker, for one chunk. Made from source here, so that it is sent
# by value: a worker without the module can still run it and say so. It
# returns (problem, worker, result): a problem (a str) when the worker
# cannot solve the chunk as the client would, and then no result.
_CHUNK_SOURCE = """
def solve_chunk(paths, version, folders, warnings, outcomes):
    import os
    try:
        from distributed import get_worker
        worker = get_worker().address
    except Exception:
        worker = None
    try:
        import pexolin
    except Exception as error:
        return f"cannot import pexolin ({type(error).__name__}: {error})", worker, None
    found = getattr(pexolin, "__version__", None)
    engine = getattr(pexolin, "_pexolin", None)
    if found != version or not hasattr(engine, "batch_lines"):
        return f"has pexolin {found}, not the client's {version}", worker, None
    for folder, inode in folders:
        try:
            seen = os.stat(folder).st_ino
        except OSError:
            seen = None
        if seen != inode:
            what = "no folder" if seen is None else "another folder"
            return (f"has {what} at {os.fsdecode(folder)}, not the client's (the files must be "
                    "at the same paths on every worker)"), worker, None
    if outcomes:
        listed = [os.fsdecode(p) for p in paths.split(b"\\0")[:-1]]
        return None, worker, pexolin.solve_many(listed, jobs=1, warnings=warnings)
    return None, worker, engine.batch_lines(paths, warnings)
"""
_namespace = {"__name__": "pexolin_worker_chunk"}
exec(_CHUNK_SOURCE, _namespace)  # noqa: S102 - our own constant source
_solve_chunk = _namespace["solve_chunk"]
del _namespace


class WorkerCheckFailed(RuntimeError):
    """No worker that passes the check is left: `problems` maps each failed
    worker's address to what is wrong with it."""

    def __init__(self, problems: Dict[str, str]):
        super().__init__("no worker can solve the files: " +
                         "; ".join(f"worker {w} {p}" for w, p in sorted(problems.items())))
        self.problems = problems


class ClusterLost(RuntimeError):
    """No worker was left for the run's timeout: `lost_workers` were lost, and
    `missing` files have no outcome (those already given stay valid)."""

    def __init__(self, lost_workers: List[str], missing: Optional[int], timeout: float):
        super().__init__(f"no worker left for {timeout:g} s; lost: "
                         f"{', '.join(lost_workers) or 'none named by the scheduler'}; "
                         f"{_count(missing)} files have no outcome")
        self.lost_workers = lost_workers
        self.missing = missing


class SchedulerLost(RuntimeError):
    """The client lost its scheduler mid-run. `done` files had their outcome
    given, `missing` have none (None when the paths were an iterable of
    unknown length); solve(..., start=start) goes on after the files done."""

    def __init__(self, done: int, missing: Optional[int], start: int, reason: str):
        super().__init__(f"the scheduler was lost ({reason}) after {done} outcomes; "
                         f"{_count(missing)} files have none: solve again with start={start} "
                         "to go on")
        self.done = done
        self.missing = missing
        self.start = start


def _count(n: Optional[int]) -> str:
    return "the other" if n is None else str(n)


class _Chunk:
    """A chunk in flight: its paths (as given, made absolute) and the copies
    of its task, the first of which to answer wins."""

    __slots__ = ("start", "paths", "blob", "folders", "copies", "since")

    def __init__(self, start: int, paths: list, blob: bytes, folders: tuple):
        self.start = start
        self.paths = paths
        self.blob = blob
        self.folders = folders
        self.copies: list = []
        self.since = 0.0  # when it became the head of the run


class ClusterRun:
    """One run over the paths, taken once: by iterating over it for (path,
    Outcome) pairs, by lines() for the batch's lines, or by futures().

    `lost_workers` names, in the order lost, the workers that left the
    cluster while the run went on or failed a chunk's check; `slow_workers`
    those that held a chunk past its deadline. Each is also logged as a
    warning on the "pexolin.dask" logger. `solved_by` counts the chunks each
    worker gave; `done` the files with an outcome given.
    """

    def __init__(self, client, paths, chunk_size: int = DEFAULT_CHUNK,
                 ahead: Optional[int] = None, timeout: float = 60, progress: bool = False,
                 warnings: bool = False, deadline: Optional[float] = None,
                 quiet: float = 20, start: int = 0):
        _positive_int(chunk_size, "chunk_size")
        if ahead is not None:
            _positive_int(ahead, "ahead")
        for value, name in ((timeout, "timeout"), (quiet, "quiet")) + \
                (((deadline, "deadline"),) if deadline is not None else ()):
            if isinstance(value, bool) or not isinstance(value, (int, float)) or not value > 0:
                raise ValueError(f"{name} must be a number of seconds above 0, not {value!r}")
        if isinstance(start, bool) or not isinstance(start, int) or start < 0:
            raise ValueError(f"start must be an int of at least 0, not {start!r}")
        if isinstance(paths, (str, bytes, bytearray, memoryview, os.PathLike)):
            raise TypeError("paths must be a list of paths, not one path")
        if client is None:
            from distributed import get_client
            client = get_client()
        self._client = client
        # A list is kept as the caller's, not copied; any other iterable is
        # taken a chunk at a time. A list's paths are checked here, as a
        # wrong path type is the caller's.
        self._length: Optional[int] = None
        if isinstance(paths, (list, tuple)):
            for p in paths:
                _checked(p)
            self._length = max(0, len(paths) - start)
            self._source = iter(paths[start:]) if start else iter(paths)
        else:
            try:
                self._source = iter(paths)
            except TypeError:
                raise TypeError(f"paths must be an iterable of paths, not "
                                f"{type(paths).__name__}") from None
            for _ in range(start):
                if next(self._source, None) is None:
                    break
        # Absolute against the client's working folder of now.
        self._cwd = os.getcwd()
        self._cwdb = os.fsencode(self._cwd)
        self._chunk = chunk_size
        self._timeout = float(timeout)
        self._deadline = deadline
        self._quiet = float(quiet)
        self._progress = progress
        self._warnings = bool(warnings)
        workers = client.scheduler_info()["workers"]
        self._workers = set(workers)
        threads = sum(w["nthreads"] for w in workers.values())
        # Chunks in flight: enough to keep every worker thread busy while the
        # oldest is taken, few enough that a million files are not all
        # submitted (and held) at once.
        self._ahead = ahead if ahead is not None else max(4, 2 * threads)
        self._used = False
        self._folders: Dict = {}
        self._failed: Dict[str, str] = {}
        self._times: List[float] = []
        self.lost_workers: List[str] = []
        self.slow_workers: List[str] = []
        self.solved_by: Dict[str, int] = {}
        #: files with an outcome given so far
        self.done = 0
        self.start = start

    def __len__(self) -> int:
        if self._length is None:
            raise TypeError("the run's length is not known: its paths are an iterable")
        return self._length

    # The paths, a chunk at a time.

    def _absolute(self, p):
        p = os.fspath(_checked(p))
        if isinstance(p, bytes):
            return os.path.normpath(os.path.join(self._cwdb, p))
        return os.path.normpath(os.path.join(self._cwd, p))

    def _folder_inode(self, folder: bytes):
        found = self._folders.get(folder, self)
        if found is self:
            try:
                found = os.stat(folder).st_ino
            except OSError:
                found = None
            self._folders[folder] = found
        return found

    def _next_chunk(self, start: int) -> Optional[_Chunk]:
        paths = []
        for p in self._source:
            paths.append(self._absolute(p))
            if len(paths) == self._chunk:
                break
        if not paths:
            return None
        encoded = [p if isinstance(p, bytes) else os.fsencode(p) for p in paths]
        for p in encoded:
            if b"\0" in p:
                raise ValueError(f"the path {p!r} holds a NUL byte")
        blob = b"\0".join(encoded) + b"\0"
        folders = tuple((f, self._folder_inode(f)) for f in
                        dict.fromkeys(os.path.dirname(p) for p in encoded))
        return _Chunk(start, paths, blob, folders)

    # The cluster.

    def _submit(self, chunk: _Chunk, avoid: Tuple[str, ...] = ()) -> bool:
        """Submits a copy of `chunk`, to a worker not failed, not slow and not
        in `avoid` when any such is known. False when there is none."""
        excluded = set(self._failed) | set(self.slow_workers) | set(avoid)
        workers = None
        if excluded:
            workers = sorted(self._workers - excluded)
            if not workers:
                return False
        # pure=False: the same paths solved again are a new task, the files
        # may have changed. retries: a task on a dying worker is run again by
        # the scheduler anyway; this covers a failure in between.
        future = self._client.submit(_solve_chunk, chunk.blob, pexolin.__version__,
                                     chunk.folders, self._warnings, self._outcomes,
                                     pure=False, retries=2, workers=workers,
                                     allow_other_workers=False)
        chunk.copies.append(future)
        return True

    def _poll_workers(self) -> None:
        """Learns from the scheduler's list which workers left and joined."""
        now = set(self._client.scheduler_info()["workers"])
        for worker in sorted(self._workers - now):
            self._lost(worker, "was lost; its chunks are solved again on the others")
        self._workers = now
        self._polled = time.monotonic()

    def _lost(self, worker: str, why: str) -> None:
        if worker not in self.lost_workers:
            self.lost_workers.append(worker)
            logger.warning("worker %s %s", worker, why)

    def _chunk_deadline(self) -> float:
        if self._deadline is not None:
            return self._deadline
        if not self._times:
            return LEAST_DEADLINE
        median = sorted(self._times)[len(self._times) // 2]
        return max(LEAST_DEADLINE, DEADLINE_MEDIANS * median)

    def _holder(self, chunk: _Chunk) -> Optional[str]:
        """The worker that holds the chunk's first copy, when the scheduler
        says one does."""
        keys = {f.key for f in chunk.copies}
        for worker, held in self._client.processing().items():
            if keys & set(held):
                return worker
        for worker_list in self._client.who_has(chunk.copies).values():
            if worker_list:
                return worker_list[0]
        return None

    def _take(self, chunk: _Chunk, pending: Deque[_Chunk]):
        """Waits for the first good answer to `chunk`; returns its result."""
        from distributed import wait
        from distributed import TimeoutError as DaskTimeout

        # The caller waits from now (not from the last outcome: it may have
        # paused between chunks).
        chunk.since = waiting_since = time.monotonic()
        alone_since = None
        warned_quiet = False
        # The copies whose result could not be fetched, by key, with the
        # workers that held it then: tried again once others hold it (the
        # scheduler computes it again when it gives those workers up).
        stuck: Dict[str, tuple] = {}
        while True:
            if stuck:
                held = self._client.who_has([f for f in chunk.copies if f.key in stuck])
                for key in [k for k, holders in stuck.items()
                            if tuple(held.get(k, ())) != holders]:
                    del stuck[key]
            live = [f for f in chunk.copies if not f.cancelled() and f.key not in stuck]
            try:
                if live:
                    wait(live, timeout=min(0.5, self._timeout), return_when="FIRST_COMPLETED")
                else:
                    time.sleep(0.5)
            except (DaskTimeout, TimeoutError):
                pass
            self._check_scheduler()
            for future in live:
                if future.done() and future.key not in stuck:
                    try:
                        # A result held by a stopped worker never comes:
                        # the chunk's deadline sends it elsewhere.
                        problem, worker, result = future.result(timeout=FETCH_SECONDS)
                    except (DaskTimeout, TimeoutError):
                        stuck[future.key] = tuple(
                            self._client.who_has([future]).get(future.key, ()))
                        continue
                    future.release()
                    chunk.copies.remove(future)
                    if problem is None:
                        for other in chunk.copies:
                            other.cancel()
                        self.solved_by[worker] = self.solved_by.get(worker, 0) + 1
                        return result
                    self._failed[worker] = problem
                    self._lost(worker, f"{problem}; its chunks are solved on the others")
                    if not self._submit(chunk):
                        raise WorkerCheckFailed(dict(self._failed))
            now = time.monotonic()
            if now - self._polled >= POLL_SECONDS:
                self._poll_workers()
                if self._failed and not self._workers - set(self._failed):
                    raise WorkerCheckFailed(dict(self._failed))
            if self._workers:
                alone_since = None
            elif alone_since is None:
                alone_since = now
            elif now - alone_since >= self._timeout:
                raise ClusterLost(list(self.lost_workers), self._missing(), self._timeout)
            if not warned_quiet and now - waiting_since >= self._quiet:
                warned_quiet = True
                holder = self._holder(chunk)
                logger.warning("no outcome for %.0f s: the next chunk (files %d to %d) is "
                               "held by worker %s", now - waiting_since, chunk.start + 1,
                               chunk.start + len(chunk.paths), holder or "none (not yet given)")
            if len(chunk.copies) - len(stuck) <= 1 and now - chunk.since >= self._chunk_deadline():
                holder = self._holder(chunk)
                if holder is not None and self._submit(chunk, avoid=(holder,)):
                    self.slow_workers.append(holder)
                    logger.warning("worker %s held a chunk past its deadline of %.0f s; it and "
                                   "its other chunks are solved again on the others", holder,
                                   self._chunk_deadline())
                    # The holder's other chunks would each wait out the deadline.
                    held = set(self._client.processing().get(holder, ()))
                    for other in pending:
                        if other is chunk or len(other.copies) != 1:
                            continue
                        (copy,) = other.copies
                        if copy.key in held or holder in \
                                self._client.who_has([copy]).get(copy.key, ()):
                            self._submit(other, avoid=(holder,))
                chunk.since = now

    def _check_scheduler(self) -> None:
        if self._client.status not in ("running", "connecting", "newly-created"):
            raise SchedulerLost(self.done, self._missing(), self.start + self.done,
                                f"the client is {self._client.status}")

    def _missing(self) -> Optional[int]:
        return None if self._length is None else self._length - self.done

    @property
    def _outcomes(self) -> bool:
        # Outcomes with their warnings are made on the worker; plain ones
        # from the batch's lines.
        return self._pairs and self._warnings

    def _begin(self) -> None:
        if self._used:
            raise RuntimeError("this run was taken already: a run is taken once (solve again "
                               "for another)")
        self._used = True

    def _chunks(self) -> Iterator[Tuple[_Chunk, object]]:
        """The chunks in order, each with its result."""
        from distributed.comm.core import CommClosedError

        pending: Deque[_Chunk] = deque()
        ended = False
        self._polled = time.monotonic()
        self._last_outcome = time.monotonic()
        bar = None
        if self._progress:
            from tqdm import tqdm
            bar = tqdm(total=self._length, unit="file", file=sys.stderr)
        submitted_at = {}
        queued = self.start  # the place of the next chunk's first file

        def submit_one() -> bool:
            nonlocal ended, queued
            if ended:
                return False
            chunk = self._next_chunk(queued)
            if chunk is None:
                ended = True
                return False
            queued += len(chunk.paths)
            if not self._submit(chunk):
                raise WorkerCheckFailed(dict(self._failed))
            submitted_at[id(chunk)] = time.monotonic()
            pending.append(chunk)
            return True

        try:
            while len(pending) < self._ahead and submit_one():
                pass
            while pending:
                chunk = pending[0]
                try:
                    result = self._take(chunk, pending)
                except (CommClosedError, OSError) as error:
                    raise SchedulerLost(self.done, self._missing(), self.start + self.done,
                                        f"{type(error).__name__}: {error}") from None
                except Exception as error:
                    if type(error).__name__ == "CancelledError" or \
                            self._client.status != "running":
                        raise SchedulerLost(self.done, self._missing(), self.start + self.done,
                                            f"{type(error).__name__}") from None
                    raise
                pending.popleft()
                now = time.monotonic()
                self._times.append(now - max(submitted_at.pop(id(chunk)), self._last_outcome))
                self._last_outcome = now
                submit_one()
                yield chunk, result
                self.done += len(chunk.paths)
                if bar is not None:
                    bar.update(len(chunk.paths))
            self._poll_workers()
        finally:
            if self._client.status == "running":
                for chunk in pending:
                    for future in chunk.copies:
                        future.cancel()
            if bar is not None:
                bar.close()

    def lines(self) -> Iterator[bytes]:
        """The batch's lines for the files ("PATH\\tLINE\\n", as pexolin-batch
        prints them, with warnings= as --warnings does), one bytes object
        per chunk, in the order of the paths."""
        self._begin()
        self._pairs = False
        for _, block in self._chunks():
            yield block

    def __iter__(self) -> Iterator[Tuple[object, pexolin.Outcome]]:
        self._begin()
        self._pairs = True
        for chunk, result in self._chunks():
            if self._warnings:
                outcomes = result
            else:
                outcomes = [_outcome_of_line(line) for line in result.split(b"\n")[:-1]]
            if len(outcomes) != len(chunk.paths):
                raise RuntimeError(f"chunk at {chunk.start} came back with {len(outcomes)} "
                                   f"outcomes for {len(chunk.paths)} files")
            # The count of done files moves with each pair given.
            base = self.done
            for i, pair in enumerate(zip(chunk.paths, outcomes), 1):
                self.done = base + i
                yield pair
            self.done = base

    def futures(self) -> list:
        """Submits every chunk at once and gives its Dask future, in the order
        of the paths, for as_completed, wait and progress. A future's result
        is (problem, worker, lines): lines as lines() gives them, or, when
        the worker failed its check, problem says why and lines is None (the
        run's iteration solves such a chunk again elsewhere; this form
        leaves it to the caller)."""
        self._begin()
        self._pairs = False
        self._polled = time.monotonic()
        found = []
        start = self.start
        while True:
            chunk = self._next_chunk(start)
            if chunk is None:
                return found
            if not self._submit(chunk):
                raise WorkerCheckFailed(dict(self._failed))
            found.append(chunk.copies[0])
            start += len(chunk.paths)


def _outcome_of_line(line: bytes) -> pexolin.Outcome:
    """The Outcome that a plain batch line ("PATH\\tTEXT") shows."""
    text = line[line.rindex(b"\t") + 1:]
    if text.startswith(b"Runtime error "):
        number = int(text[14:17])
        message = text.decode("ascii")
        return pexolin.Outcome(number, None,
                               pexolin.Stop(number, text[21:30].decode("ascii"), message), b"")
    return pexolin.Outcome(0, text.decode("ascii"), None, text + b"\r\n")


def _checked(p):
    if isinstance(p, (str, bytes, os.PathLike)):
        return p
    raise TypeError(f"each path must be a str, bytes or os.PathLike, not {type(p).__name__}")


def _positive_int(value, name: str) -> None:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if value < 1:
        raise ValueError(f"{name} must be at least 1, not {value}")


def solve(client=None, paths: Optional[Iterable] = None, chunk_size: int = DEFAULT_CHUNK,
          ahead: Optional[int] = None, timeout: float = 60, progress: bool = False,
          warnings: bool = False, deadline: Optional[float] = None, quiet: float = 20,
          start: int = 0) -> ClusterRun:
    """Solves `paths` (str, bytes or os.PathLike; a list, or any iterable,
    taken a chunk at a time) on the cluster of `client` (None: Dask's
    current client, get_client()) in chunks of `chunk_size` files, `ahead`
    chunks in flight; `start` skips the first files (after SchedulerLost).

    A chunk not back within `deadline` seconds (default: 20 median chunk
    times, at least 30 s) is solved again on another worker, the first answer
    taken; with no outcome for `quiet` seconds, a warning names the worker
    that holds the next chunk. With `warnings`, lines carry the warning
    kinds and outcomes their warnings. Raises, while the run is taken,
    WorkerCheckFailed when no worker that passes a chunk's check is left,
    ClusterLost when no worker at all was left for `timeout` seconds, and
    SchedulerLost when the scheduler is. `progress` shows a tqdm bar.
    """
    if paths is None:
        raise TypeError("solve() needs the paths")
    return ClusterRun(client, paths, chunk_size, ahead, timeout, progress, warnings, deadline,
                      quiet, start)
