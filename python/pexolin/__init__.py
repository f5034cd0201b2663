"""pexolin's engine from Python.

solve() takes the bytes of an input file, or the path of one, and gives the
outcome pexolin itself would give for that file as its ``8-pexo~1.in``;
solve_many() solves a list of paths and contents on threads; explain() gives
pexolin-explain's JSON report as Python objects. Nothing is written anywhere:
the result file is kept in memory. Every run releases the GIL, and Ctrl-C
ends a call at once with KeyboardInterrupt.
"""

from __future__ import annotations

import dataclasses as _dataclasses
import json as _json
import os as _os
from typing import Dict as _Dict, Iterable as _Iterable, List as _List, \
    Optional as _Optional, Tuple as _Tuple

from . import _pexolin

__all__ = ["Outcome", "Stop", "StopError", "FileWarning", "solve", "solve_many", "explain",
           "mend"]
__version__: str = _pexolin.version

# Longer than this, a str cannot be a path: the host's limit, NUL included.
_PATH_MAX = 4096

_ACCEPTED = ("bytes, bytearray, memoryview or another bytes-like object (the input's "
             "contents), or str or os.PathLike (a path)")


@_dataclasses.dataclass(frozen=True)
class FileWarning:
    """What pexolin-explain warns of in a file, as `pexolin-batch --warnings` finds it."""

    kind: str  #: "lf-line-ends", "byte-order-mark", "end-mark", ...
    line: _Optional[int]  #: where it lies, as an editor counts from 1; None for the whole file
    column: _Optional[int]
    message: str
    #: it explains the stop, or (after a normal run) makes the total another
    #: than the file means; such a warning comes first
    cause: bool


@_dataclasses.dataclass(frozen=True)
class Stop:
    """A numbered stop, as pexolin prints it."""

    number: int  #: 1..255, pexolin's exit status
    location: str  #: "SSSS:OOOO", e.g. "0001:0007"
    message: str  #: "Runtime error 201 at 0001:0007." (without CR LF)


class StopError(Exception):
    """Raised by Outcome.raise_for_stop() for a run that stopped; its text
    names the file first, as pexolin-batch prints it."""

    def __init__(self, stop: Stop, warnings: _Tuple[FileWarning, ...] = (),
                 file: _Optional[str] = None):
        super().__init__(f"{file}: {stop.message}" if file is not None else stop.message)
        self.number = stop.number
        self.location = stop.location
        self.message = stop.message
        self.warnings = warnings
        #: the path as pexolin-batch prints it, or "8-pexo~1.in (contents)"
        #: for an input given as bytes
        self.file = file


@_dataclasses.dataclass(frozen=True)
class Outcome:
    """What one run of pexolin ends with."""

    status: int  #: pexolin's exit status: 0, or the stop's number
    answer: _Optional[str]  #: the result line without CR LF ("7", "NU"); None on a stop
    stop: _Optional[Stop]  #: None after a normal run
    result: bytes  #: what pexolin writes to pexolin.out, CR LF included; b"" on a stop
    #: with warnings=True, explain's warnings for the file, a cause first,
    #: at most 10 of a kind as the command line shows them (all of them with
    #: all_warnings=True); otherwise empty
    warnings: _Tuple[FileWarning, ...] = ()
    #: with warnings=True, each kind of warning the file has and how many,
    #: those not kept in `warnings` counted too; otherwise empty
    warning_counts: _Dict[str, int] = _dataclasses.field(default_factory=dict)
    #: the file as pexolin-batch prints its path, or "8-pexo~1.in (contents)"
    #: for an input given as bytes; StopError names it. Outcomes of the same
    #: input compare equal whether it came as a path or as bytes.
    file: _Optional[str] = _dataclasses.field(default=None, compare=False)

    @property
    def line(self) -> str:
        """The answer, or the stop message: pexolin-batch's column for the file."""
        return self.stop.message if self.stop is not None else self.answer

    @property
    def stop_cause(self) -> _Optional[FileWarning]:
        """The warning that explains the stop (then warnings[0]), if one does."""
        if self.stop is not None and self.warnings and self.warnings[0].cause:
            return self.warnings[0]
        return None

    def raise_for_stop(self) -> "Outcome":
        """Raises StopError on a stop (a missing file too); returns self otherwise."""
        if self.stop is not None:
            raise StopError(self.stop, self.warnings, self.file)
        return self


def _outcome(raw: tuple, item: bytes, is_path: bool) -> Outcome:
    status, number, location, message, result, warnings, counts = raw
    found = () if warnings is None else tuple(FileWarning(*w) for w in warnings)
    file = _pexolin.shown_path(item) if is_path else "8-pexo~1.in (contents)"
    if number == 0:
        return Outcome(status, result[:-2].decode("ascii"), None, result, found, dict(counts),
                       file)
    return Outcome(status, None, Stop(number, location, message), result, found, dict(counts),
                   file)


def _keep(warnings: bool, all_warnings: bool) -> int:
    """The module's choice of warnings: 0 none, 1 ten of a kind, 2 all."""
    return 2 if all_warnings else 1 if warnings else 0


def _item(source, what: str) -> _Tuple[bytes, bool]:
    """(the contents, False) for a bytes-like `source`, (the path, True) for a path."""
    if isinstance(source, (str, _os.PathLike)) and not isinstance(source, bytes):
        if isinstance(source, str) and ("\r" in source or "\n" in source):
            raise ValueError(f"{what} is a str holding a line end, so not a path: pass the "
                             "input's contents as bytes (text.encode('latin-1')) or a path")
        path = _os.fsencode(source)
        if len(path) >= _PATH_MAX:
            raise ValueError(f"{what} is {len(path)} bytes long, longer than a path can be: pass "
                             "the input's contents as bytes (text.encode('latin-1')) or a path")
        if b"\0" in path:
            raise ValueError(f"{what} holds a NUL byte")
        return path, True
    try:
        view = memoryview(source)
    except TypeError:
        raise TypeError(f"{what} must be {_ACCEPTED}, not {type(source).__name__}") from None
    with view:
        # The buffer's own bytes, whatever the object's __bytes__ says.
        return (source if type(source) is bytes else view.tobytes()), False


def solve(source, warnings: bool = False, all_warnings: bool = False) -> Outcome:
    """Solves one input: its contents (bytes-like), or the path of the file (str or os.PathLike).

    A path is read as pexolin reads its input, twice, with the host's own
    calls: a file that does not exist gives the 002 stop, a directory the 021
    stop, as they do in pexolin. With `warnings`, the outcome carries
    explain's warnings for the file (from the lean run of
    `pexolin-batch --warnings`): at most 10 of a kind, as the command line
    shows them, and a count of each kind in `warning_counts`; with
    `all_warnings`, every one. Raises TypeError for any other type, and
    ValueError for a str that cannot be a path (a line end, or too long).
    """
    item, is_path = _item(source, "source")
    return _outcome(_pexolin.solve(item, is_path, _keep(warnings, all_warnings)), item, is_path)


def solve_many(sources: _Iterable, jobs: _Optional[int] = None,
               warnings: bool = False, all_warnings: bool = False) -> _List[Outcome]:
    """Solves `sources` (paths and contents, mixed, as solve() takes them) on
    `jobs` threads (pexolin-batch's worker pool); the outcomes in the order
    of `sources`, with warnings as solve() gives them.

    `jobs` defaults to the cores this process may run on; more jobs than
    sources start one thread per source. A thread that cannot be started
    raises RuntimeError, after the ones started have been joined.
    """
    if isinstance(sources, (str, bytes, bytearray, memoryview, _os.PathLike)):
        raise TypeError("sources must be a list of paths or contents, not one path or bytes")
    try:
        listed = list(sources)
    except TypeError:
        raise TypeError(f"sources must be an iterable of paths or contents, not "
                        f"{type(sources).__name__}") from None
    items = [_item(s, f"sources[{i}]") for i, s in enumerate(listed)]
    if jobs is None:
        jobs = len(_os.sched_getaffinity(0))
    elif isinstance(jobs, bool) or not isinstance(jobs, int):
        raise TypeError(f"jobs must be an int, not {type(jobs).__name__}")
    elif jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    jobs = max(1, min(jobs, len(items)))
    raw = _pexolin.solve_many([i for i, _ in items], bytes(p for _, p in items), jobs,
                              _keep(warnings, all_warnings))
    return [_outcome(r, i, p) for r, (i, p) in zip(raw, items)]


def explain(source) -> dict:
    """pexolin-explain's report on one input, as `pexolin-explain --json` gives it
    (typed as pexolin.Report in the stubs).

    Bytes are reported as the file "8-pexo~1.in"; a path as given.
    """
    item, is_path = _item(source, "source")
    return _json.loads(_pexolin.explain_path(item) if is_path else _pexolin.explain_bytes(item))


def mend(source, kind: str) -> _Optional[bytes]:
    """The input mended for a warning of `kind`, as bytes: "lf-line-ends" makes each lone
    LF a CR LF; "utf-16" makes UTF-16 text (either byte order, with or without a mark)
    single bytes with CR LF line ends. None where the kind has no such mend, or where
    the byte order of UTF-16 text cannot be told from its bytes.
    """
    item, is_path = _item(source, "source")
    if is_path:
        with open(item, "rb") as f:
            item = f.read()
    return _pexolin.mended_bytes(item, kind)


def __dir__():
    return sorted(__all__ + ["__version__"])
