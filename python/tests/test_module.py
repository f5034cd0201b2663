"""pexolin's module against the real pexolin, pexolin-explain and itself."""

import json
import os
import pathlib
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

import pexolin
from conftest import FAMILIES, FILES_PER_FAMILY, as_binary_gives, binary, binary_outcomes


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def test_examples_give_pexolins_outcomes_and_answers(examples, pexolin_binary):
    assert examples
    for path in examples:
        outcome = pexolin.solve(path)
        assert as_binary_gives(outcome) == pexolin_binary.outcome(path), path
        assert outcome.result == read_bytes(path.with_suffix(".out")), path
        assert pexolin.solve(read_bytes(path)) == outcome, path


def test_an_answer_and_a_stop_in_full(tmp_path):
    ring = pexolin.solve(b"3 3\r\n1 2 1 1\r\n2 3 1 1\r\n3 1 1 1\r\n")
    assert ring.status == 0 and ring.stop is None
    assert ring.result == ring.answer.encode() + b"\r\n"
    assert ring.line == ring.answer

    missing = pexolin.solve(tmp_path / "nothing-here.in")
    assert missing.status == 2 and missing.answer is None and missing.result == b""
    assert missing.stop == pexolin.Stop(2, "0001:0001", "Runtime error 002 at 0001:0001.")
    assert missing.line == missing.stop.message

    directory = pexolin.solve(str(tmp_path))
    assert directory.status == 21 and directory.stop.location == "0001:0004"


def test_random_files_of_every_family_give_pexolins_outcomes(random_inputs, pexolin_binary):
    assert len(random_inputs) >= FAMILIES * FILES_PER_FAMILY
    expected = binary_outcomes(pexolin_binary, random_inputs)
    outcomes = pexolin.solve_many(random_inputs, jobs=6)
    wrong = [(path, as_binary_gives(o), e)
             for path, o, e in zip(random_inputs, outcomes, expected) if as_binary_gives(o) != e]
    assert wrong[:5] == []
    # Every family shows: stops and answers both, and more than one kind of stop.
    assert {o.stop is None for o in outcomes} == {True, False}
    assert len({o.stop.number for o in outcomes if o.stop}) > 2


def test_bytes_and_paths_give_the_same_outcome(random_inputs):
    files = [p for p in random_inputs if os.path.isfile(p)]
    assert len(files) > len(random_inputs) // 2
    for path in files[::3]:
        assert pexolin.solve(read_bytes(path)) == pexolin.solve(path), path


def test_every_kind_of_path_names_the_same_file(tmp_path, examples):
    name = b"\xff odd\tname.in"  # not UTF-8: a str path carries it escaped
    target = os.path.join(os.fsencode(tmp_path), name)
    with open(target, "wb") as f:
        f.write(read_bytes(examples[0]))
    expected = pexolin.solve(read_bytes(examples[0]))
    assert expected.stop is None
    for path in (os.fsdecode(target), pathlib.Path(os.fsdecode(target)), PathOfBytes(target)):
        assert pexolin.solve(path) == expected, path
    assert pexolin.solve_many([os.fsdecode(target)]) == [expected]
    # bytearray and memoryview are bytes too, not paths.
    assert pexolin.solve(bytearray(read_bytes(examples[0]))) == expected
    assert pexolin.solve(memoryview(read_bytes(examples[0]))) == expected


class PathOfBytes:
    def __init__(self, path):
        self._path = path

    def __fspath__(self):
        return self._path


def test_threads_give_the_outcomes_of_one_thread(random_inputs):
    paths = random_inputs[:4400]
    one = [pexolin.solve(p) for p in paths]
    assert pexolin.solve_many(paths, jobs=1) == one
    assert pexolin.solve_many(paths, jobs=8) == one
    assert pexolin.solve_many(paths) == one
    # Python's own threads, on paths and on bytes at once.
    contents = [read_bytes(p) if os.path.isfile(p) else p for p in paths]
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(pexolin.solve, contents)) == one


def test_more_jobs_than_files_and_no_files(examples):
    assert pexolin.solve_many([], jobs=4) == []
    assert pexolin.solve_many(examples, jobs=64) == [pexolin.solve(p) for p in examples]
    assert pexolin.solve_many(iter(examples), jobs=2) == [pexolin.solve(p) for p in examples]


@pytest.mark.parametrize("call, error", [
    (lambda: pexolin.solve(7), TypeError),
    (lambda: pexolin.solve(None), TypeError),
    (lambda: pexolin.solve(["a.in"]), TypeError),
    (lambda: pexolin.solve("a\0b.in"), ValueError),
    (lambda: pexolin.explain(3.5), TypeError),
    (lambda: pexolin.solve_many("a.in"), TypeError),
    (lambda: pexolin.solve_many(b"a.in"), TypeError),
    (lambda: pexolin.solve_many(["a.in", 7]), TypeError),
    (lambda: pexolin.solve_many([b"raw bytes are contents, not a path"]), TypeError),
    (lambda: pexolin.solve_many(5), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=0), ValueError),
    (lambda: pexolin.solve_many(["a.in"], jobs=-1), ValueError),
    (lambda: pexolin.solve_many(["a.in"], jobs="2"), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=2.0), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=True), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def explain_binary(path):
    run = subprocess.run([binary("PEXOLIN_EXPLAIN_BINARY"), "--json", path], capture_output=True)
    return json.loads(run.stdout)


def test_explain_gives_pexolin_explains_report(examples, random_inputs):
    paths = [str(p) for p in examples] + random_inputs[:FAMILIES * 12]
    for path in paths:
        expected = explain_binary(path)
        report = pexolin.explain(path)
        assert report == expected, path
        assert report["status"] == pexolin.solve(path).status
        if os.path.isfile(path):
            # Bytes are reported under the input's own name, with the same
            # facts (a warning names the file in its advice).
            named = json.loads(json.dumps(expected).replace(path, "8-pexo~1.in"))
            assert pexolin.explain(read_bytes(path)) == named, path
