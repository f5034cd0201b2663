"""pexolin's engine from Python.

solve() takes the bytes of an input file, or the path of one, and gives the
outcome pexolin itself would give for that file as its ``8-pexo~1.in``;
solve_many() solves a list of paths on threads; explain() gives
pexolin-explain's JSON report as Python objects. Nothing is written anywhere:
the result file is kept in memory. Every run releases the GIL.
"""

from __future__ import annotations

import dataclasses
import json
import os
from typing import Iterable, List, Optional, Union

from . import _pexolin

__all__ = ["Outcome", "Stop", "solve", "solve_many", "explain"]

Source = Union[bytes, bytearray, memoryview, str, "os.PathLike[str]", "os.PathLike[bytes]"]


@dataclasses.dataclass(frozen=True)
class Stop:
    """A numbered stop, as pexolin prints it."""

    number: int  #: 1..255, pexolin's exit status
    location: str  #: "SSSS:OOOO", e.g. "0001:0007"
    message: str  #: "Runtime error 201 at 0001:0007." (without CR LF)


@dataclasses.dataclass(frozen=True)
class Outcome:
    """What one run of pexolin ends with."""

    status: int  #: pexolin's exit status: 0, or the stop's number
    answer: Optional[str]  #: the result line without CR LF ("7", "NU"); None on a stop
    stop: Optional[Stop]  #: None after a normal run
    result: bytes  #: what pexolin writes to pexolin.out, CR LF included; b"" on a stop

    @property
    def line(self) -> str:
        """The answer, or the stop message: pexolin-batch's column for the file."""
        return self.stop.message if self.stop is not None else self.answer


def _outcome(raw: tuple) -> Outcome:
    status, number, message, result = raw
    if number == 0:
        return Outcome(status, result[:-2].decode("ascii"), None, result)
    # "Runtime error NNN at SSSS:OOOO."
    return Outcome(status, None, Stop(number, message[-10:-1], message), result)


def _path(source, what: str) -> bytes:
    if not isinstance(source, (str, os.PathLike)):
        raise TypeError(f"{what} must be a str or os.PathLike path, not {type(source).__name__}")
    path = os.fsencode(source)
    if b"\0" in path:
        raise ValueError(f"{what} holds a NUL byte")
    return path


def solve(source: Source) -> Outcome:
    """Solves one input: its bytes, or the path of the file (str or os.PathLike).

    A path is read as pexolin reads its input, twice, with the host's own
    calls: a file that does not exist gives the 002 stop, a directory the 021
    stop, as they do in pexolin. Raises TypeError for any other type.
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _outcome(_pexolin.solve_bytes(bytes(source)))
    return _outcome(_pexolin.solve_path(_path(source, "source")))


def solve_many(paths: Iterable[Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]],
               jobs: Optional[int] = None) -> List[Outcome]:
    """Solves the files at `paths` on `jobs` threads; the outcomes in the order of `paths`.

    `jobs` defaults to the cores this process may run on.
    """
    if isinstance(paths, (str, bytes, bytearray, memoryview, os.PathLike)):
        raise TypeError("paths must be a list of paths, not one path or bytes")
    encoded = [_path(p, "each path") for p in paths]
    if jobs is None:
        jobs = len(os.sched_getaffinity(0))
    elif isinstance(jobs, bool) or not isinstance(jobs, int):
        raise TypeError(f"jobs must be an int, not {type(jobs).__name__}")
    elif jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    return [_outcome(raw) for raw in _pexolin.solve_many(encoded, jobs)]


def explain(source: Source) -> dict:
    """pexolin-explain's report on one input, as `pexolin-explain --json` gives it.

    Bytes are reported as the file "8-pexo~1.in"; a path as given.
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        text = _pexolin.explain_bytes(bytes(source))
    else:
        text = _pexolin.explain_path(_path(source, "source"))
    return json.loads(text)
