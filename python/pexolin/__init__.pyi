import os
from typing import Any, Iterable, List, Optional, Tuple, TypedDict, Union

__version__: str
__all__: List[str]

Contents = Union[bytes, bytearray, memoryview]  # or any object with a buffer
Path = Union[str, os.PathLike[str], os.PathLike[bytes]]
Source = Union[Contents, Path]

class FileWarning:
    kind: str
    line: Optional[int]
    column: Optional[int]
    message: str
    cause: bool
    def __init__(self, kind: str, line: Optional[int], column: Optional[int], message: str,
                 cause: bool) -> None: ...

class Stop:
    number: int
    location: str
    message: str
    def __init__(self, number: int, location: str, message: str) -> None: ...

class StopError(Exception):
    number: int
    location: str
    message: str
    warnings: Tuple[FileWarning, ...]
    file: Optional[str]
    def __init__(self, stop: Stop, warnings: Tuple[FileWarning, ...] = ...,
                 file: Optional[str] = ...) -> None: ...

class Outcome:
    status: int
    answer: Optional[str]
    stop: Optional[Stop]
    result: bytes
    warnings: Tuple[FileWarning, ...]
    warning_counts: dict[str, int]
    file: Optional[str]
    def __init__(self, status: int, answer: Optional[str], stop: Optional[Stop],
                 result: bytes, warnings: Tuple[FileWarning, ...] = ...,
                 warning_counts: dict[str, int] = ..., file: Optional[str] = ...) -> None: ...
    @property
    def line(self) -> str: ...
    @property
    def stop_cause(self) -> Optional[FileWarning]: ...
    def raise_for_stop(self) -> Outcome: ...

class ReportWarning(TypedDict):
    kind: str
    line: Optional[int]
    column: Optional[int]
    message: str
    cause: bool

# pexolin-explain --json's report (doc/pexolin-explain.schema.json): the keys
# every report has typed; the nested parts as the schema gives them.
class Report(TypedDict):
    version: int
    file: str
    status: int
    answer: Optional[str]
    stop: Optional[dict[str, Any]]
    nodeCount: Optional[int]
    edgeLines: Optional[int]
    freePairs: Optional[int]
    selected: List[dict[str, Any]]
    charges: List[dict[str, Any]]
    otherFaults: List[dict[str, Any]]
    moreOtherFaults: int
    warnings: List[ReportWarning]
    stopCause: Optional[str]  # the kind of the warning that explains the stop
    warningCounts: dict[str, int]

def solve(source: Source, warnings: bool = ..., all_warnings: bool = ...) -> Outcome: ...
def solve_many(sources: Iterable[Source], jobs: Optional[int] = ...,
               warnings: bool = ..., all_warnings: bool = ...) -> List[Outcome]: ...
def explain(source: Source) -> Report: ...
def mend(source: Source, kind: str) -> Optional[bytes]: ...
