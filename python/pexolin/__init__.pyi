import os
from typing import Iterable, List, Optional, Union, Any

Source = Union[bytes, bytearray, memoryview, str, os.PathLike[str], os.PathLike[bytes]]
PathSource = Union[str, os.PathLike[str], os.PathLike[bytes]]

class Stop:
    number: int
    location: str
    message: str
    def __init__(self, number: int, location: str, message: str) -> None: ...

class Outcome:
    status: int
    answer: Optional[str]
    stop: Optional[Stop]
    result: bytes
    def __init__(self, status: int, answer: Optional[str], stop: Optional[Stop],
                 result: bytes) -> None: ...
    @property
    def line(self) -> str: ...

def solve(source: Source) -> Outcome: ...
def solve_many(paths: Iterable[PathSource], jobs: Optional[int] = ...) -> List[Outcome]: ...
def explain(source: Source) -> dict[str, Any]: ...
