"""pexolin's module against the real pexolin, pexolin-explain and itself."""

import dataclasses
import json
import os
import pathlib
import signal
import subprocess
import sys
import time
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
    (lambda: pexolin.solve_many(5), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=0), ValueError),
    (lambda: pexolin.solve_many(["a.in"], jobs=-1), ValueError),
    (lambda: pexolin.solve_many(["a.in"], jobs=-2**40), ValueError),
    (lambda: pexolin.solve_many(["a.in"], jobs="2"), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=2.0), TypeError),
    (lambda: pexolin.solve_many(["a.in"], jobs=True), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error) as raised:
        call()
    # The module's own words, not pybind's.
    assert "incompatible function arguments" not in str(raised.value)


def test_a_type_error_names_every_accepted_type():
    for call in (lambda: pexolin.solve(3), lambda: pexolin.solve_many([3]),
                 lambda: pexolin.explain(3)):
        with pytest.raises(TypeError) as raised:
            call()
        for name in ("bytes", "bytearray", "memoryview", "bytes-like", "str", "os.PathLike",
                     "not int"):
            assert name in str(raised.value)


@pytest.mark.parametrize("text", [
    "3 3\r\n1 2 1 1\r\n2 3 1 1\r\n3 1 1 1\r\n",  # a file's text, CR LF
    "3 2\n1 2 1 1\n2 3 1 1\n",  # LF alone
    "1 0\r",  # a lone CR
    "x" * 4096,  # longer than a path can be
    "d/" * 3000,
])
def test_a_str_that_cannot_be_a_path_says_to_pass_bytes(text):
    for call in (pexolin.solve, pexolin.explain, lambda s: pexolin.solve_many([s])):
        with pytest.raises(ValueError) as raised:
            call(text)
        assert "bytes" in str(raised.value) and "encode('latin-1')" in str(raised.value)


def test_a_long_path_that_can_be_one_is_taken_as_a_path(tmp_path):
    # Just under the host's limit: a path, missing here, not text.
    path = "/" + "d/" * 2040 + "x.in"
    assert pexolin.solve(path).status == 2


RING = b"3 3\r\n1 2 1 1\r\n2 3 1 1\r\n3 1 1 1\r\n"


class LyingBytes(bytes):
    def __bytes__(self):
        return b"9 9\r\n"


def test_bytes_like_objects_are_solved_by_their_own_buffer():
    import array
    expected = pexolin.solve(RING)
    assert expected.answer == "3"
    numbers = array.array("B", RING)
    for source in (LyingBytes(RING), bytearray(RING), memoryview(RING), numbers,
                   memoryview(b"xx" + RING)[2:]):
        assert pexolin.solve(source) == expected, type(source)
        assert pexolin.solve_many([source, source], jobs=2) == [expected, expected]
    # A buffer of wider items is its bytes all the same.
    assert pexolin.solve(array.array("H", RING)) == expected


def test_solve_many_takes_paths_and_contents_mixed(examples, tmp_path):
    sources, expected = [], []
    for path in examples:
        sources += [path, read_bytes(path), str(path), bytearray(read_bytes(path))]
        expected += [pexolin.solve(path)] * 4
    sources.append(tmp_path / "missing.in")
    expected.append(pexolin.solve(tmp_path / "missing.in"))
    assert pexolin.solve_many(sources, jobs=3) == expected
    # Far more jobs than sources is no error: one thread per source.
    assert pexolin.solve_many(sources, jobs=2**31) == expected
    assert pexolin.solve_many(sources, jobs=10**30) == expected


def test_a_stop_s_place_is_the_engine_s(random_inputs):
    stops = [o.stop for o in pexolin.solve_many(random_inputs[:2000]) if o.stop]
    assert len({s.location for s in stops}) > 5
    for stop in stops:
        assert stop.message == f"Runtime error {stop.number:03d} at {stop.location}."


def test_raise_for_stop(tmp_path):
    ring = pexolin.solve(RING)
    assert ring.raise_for_stop() is ring
    lf = pexolin.solve(RING.replace(b"\r", b""), warnings=True)
    with pytest.raises(pexolin.StopError) as raised:
        lf.raise_for_stop()
    error = raised.value
    assert (error.number, error.location, error.message) == \
        (lf.stop.number, lf.stop.location, lf.stop.message)
    assert error.warnings == lf.warnings != ()
    # The error names the file: contents as the input file, a path as the
    # batch prints it (quoted when odd).
    assert str(error) == f"8-pexo~1.in (contents): {lf.stop.message}"
    # A missing file is an outcome, which raises here as any stop.
    for name, shown in [("none.in", None), ("odd\nname.in", '"{}/odd\\nname.in"')]:
        missing = pexolin.solve(tmp_path / name)
        with pytest.raises(pexolin.StopError) as raised:
            missing.raise_for_stop()
        assert raised.value.number == 2
        expected = shown.format(tmp_path) if shown else str(tmp_path / name)
        assert raised.value.file == expected
        assert str(raised.value) == f"{expected}: {missing.stop.message}"


def batch_warning_columns(paths, tmp_path):
    listed = tmp_path / "list"
    listed.write_bytes(b"".join(os.fsencode(p) + b"\n" for p in paths))
    run = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), "--warnings", "--jobs", "4",
                          "--files-from", str(listed)], capture_output=True, check=False)
    return [line.split("\t") for line in run.stdout.decode().splitlines()]


def test_warnings_are_the_batch_s_and_explain_s(random_inputs, tmp_path):
    paths = random_inputs[:FAMILIES * 300]
    outcomes = pexolin.solve_many(paths, jobs=4, warnings=True)
    columns = batch_warning_columns(paths, tmp_path)
    assert len(columns) == len(paths)
    for path, outcome, (_, line, kinds) in zip(paths, outcomes, columns):
        assert outcome.line == line, path
        assert (",".join(dict.fromkeys(w.kind for w in outcome.warnings)) or "-") == kinds, path
    assert sum(1 for o in outcomes if o.warnings) > len(paths) // 10
    # With all_warnings=True, in full, as pexolin-explain --json gives them,
    # the cause first; with warnings=True, the first 10 of each kind of those,
    # and the count of every kind as explain gives it.
    every = pexolin.solve_many(paths, jobs=4, all_warnings=True)
    causes = 0
    capped_some = False
    for path, outcome, full in list(zip(paths, outcomes, every))[::7]:
        report = explain_binary(path)
        assert [dataclasses.asdict(w) for w in full.warnings] == report["warnings"], path
        kept = {}
        first_ten = [w for w in full.warnings
                     if kept.setdefault(w.kind, []).append(w) or len(kept[w.kind]) <= 10]
        assert list(outcome.warnings) == first_ten, path
        assert outcome.warning_counts == full.warning_counts == report["warningCounts"], path
        capped_some = capped_some or len(first_ten) < len(full.warnings)
        assert pexolin.solve(path, warnings=True) == outcome
        assert pexolin.solve(path, all_warnings=True) == full
        if outcome.stop_cause is not None:
            causes += 1
            assert outcome.stop is not None and outcome.warnings[0] is outcome.stop_cause
        assert not any(w.cause for w in outcome.warnings[1:] if outcome.stop)
    assert causes > 0 and capped_some
    # Without warnings=True the outcome is the same but for them.
    plain = pexolin.solve_many(paths, jobs=4)
    assert plain == [dataclasses.replace(o, warnings=(), warning_counts={}) for o in outcomes]


def test_warnings_of_bytes_name_the_input_file():
    outcome = pexolin.solve(RING.replace(b"\r", b""), warnings=True)
    assert outcome.stop_cause.kind == "lf-line-ends"
    assert (outcome.stop_cause.line, outcome.stop_cause.column) == (1, 4)
    assert "8-pexo~1.in" in outcome.stop_cause.message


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


HAND_MENDED = b"3 2\r\n1 2 1 4\r\n2 3 -3 5\r\n"


@pytest.mark.parametrize("kind,data", [
    ("lf-line-ends", HAND_MENDED.replace(b"\r", b"")),
    ("utf-16", HAND_MENDED.replace(b"\r", b"").decode().encode("utf-16-le")),
    ("utf-16", HAND_MENDED.replace(b"\r", b"").decode().encode("utf-16-be")),
    ("utf-16", b"\xff\xfe" + HAND_MENDED.decode().encode("utf-16-le")),
    ("utf-16", b"\xfe\xff" + HAND_MENDED.decode().encode("utf-16-be")),
])
def test_a_mended_input_solves_as_the_hand_mended_one(tmp_path, kind, data):
    expected = pexolin.solve(HAND_MENDED)
    assert pexolin.solve(data) != expected
    # The warning the report gives names the mend that applies.
    assert kind in [w["kind"] for w in pexolin.explain(data)["warnings"]]
    path = tmp_path / "wide.in"
    path.write_bytes(data)
    for source in (data, path):
        mended = pexolin.mend(source, kind)
        assert mended == HAND_MENDED
        assert pexolin.solve(mended) == expected


def test_no_mend_where_none_can_be_told():
    assert pexolin.mend(bytes(16), "utf-16") is None
    assert pexolin.mend(HAND_MENDED, "utf-16") is None
    assert pexolin.mend(HAND_MENDED, "end-mark") is None


def run_child(code, *args, **kwargs):
    """Runs `code` in a Python of its own with this module on its path."""
    return subprocess.Popen([sys.executable, "-c", code, *args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, **kwargs)


# The child tells when it is about to call, then how long after the signal
# its call ended, whether by KeyboardInterrupt, and what it holds afterwards.
INTERRUPTED_CHILD = """
import os, sys, time, signal, pexolin
def tasks():
    return len(os.listdir("/proc/self/task"))
def fds():
    return len(os.listdir("/proc/self/fd"))
before = (tasks(), fds())
sent = []
signal.signal(signal.SIGUSR1, lambda *_: None)
call = {call}
print("ready", flush=True)
try:
    call()
    print("finished", flush=True)
except KeyboardInterrupt:
    ended = time.monotonic()
    sent_at = float(sys.stdin.readline())
    print("interrupted", ended - sent_at, flush=True)
# The threads are gone, no file is left open, and the module still works. A
# joined thread may stay listed for a moment, until the kernel reaps it.
def settled():
    for _ in range(300):
        if before == (tasks(), fds()):
            return True
        time.sleep(0.01)
    return False
print("after", settled(), pexolin.solve(b"1 0\\r\\n").status, flush=True)
"""


# A Ctrl-C ends a call long before its work would: the bound leaves a loaded
# machine room. How soon it ends is measured by bench/python_break_latency.sh.
BREAK_BOUND = 5.0


def interrupt(call, wait=0.5):
    child = run_child(INTERRUPTED_CHILD.replace("{call}", call), stdin=subprocess.PIPE)
    try:
        assert child.stdout.readline() == "ready\n", child.stderr.read()
        time.sleep(wait)  # well into the call
        sent_at = time.monotonic()
        child.send_signal(signal.SIGINT)
        child.stdin.write(f"{sent_at}\n")
        child.stdin.flush()
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()
    lines = out.splitlines()
    assert lines[0].startswith("interrupted"), (out, err)
    assert lines[1] == "after True 0", (out, err)
    return float(lines[0].split()[1])


def test_ctrl_c_ends_solve_many_at_once(random_inputs):
    # Some 20 s of work on two threads: the KeyboardInterrupt comes long before.
    listed = ",".join(repr(p) for p in random_inputs[:FAMILIES * 100])
    for warnings in (False, True):
        call = f"lambda: pexolin.solve_many([{listed}] * 300, jobs=2, warnings={warnings})"
        assert interrupt(call) < BREAK_BOUND


def test_ctrl_c_ends_solve_of_a_fifo_without_a_writer(tmp_path):
    fifo = tmp_path / "fifo.in"
    os.mkfifo(fifo)
    for warnings in (False, True):
        assert interrupt(f"lambda: pexolin.solve({str(fifo)!r}, warnings={warnings})") < BREAK_BOUND
    # In solve_many, the thread blocked on it is woken, and the others stop.
    many = f"[{str(fifo)!r}] + [b'1 0\\r\\n'] * 2000"
    for warnings in (False, True):
        assert interrupt(f"lambda: pexolin.solve_many({many}, jobs=3, warnings={warnings})") < BREAK_BOUND
    # Another signal that interrupts the call is not an interruption: the
    # call goes on, as pexolin's does, until SIGINT.
    child = run_child(INTERRUPTED_CHILD.replace("{call}", f"lambda: pexolin.solve({str(fifo)!r})"),
                      stdin=subprocess.PIPE)
    try:
        assert child.stdout.readline() == "ready\n"
        time.sleep(0.3)
        child.send_signal(signal.SIGUSR1)
        time.sleep(0.5)
        assert child.poll() is None
        child.send_signal(signal.SIGINT)
        child.stdin.write("0\n")
        child.stdin.flush()
        out, _ = child.communicate(timeout=30)
    finally:
        child.kill()
        child.wait()
    assert out.startswith("interrupted"), out


def test_a_thread_that_cannot_start_is_an_exception_not_an_abort(examples):
    # Under a small address space, 400 threads' stacks do not fit: the run
    # raises, the threads it started are joined, and the module goes on.
    code = f"""
import os, pexolin
paths = [{str(examples[0])!r}] * 5000
try:
    pexolin.solve_many(paths, jobs=400)
    print("solved")
except RuntimeError as e:
    print("raised", e)
print(len(os.listdir("/proc/self/task")), pexolin.solve_many(paths, jobs=2)[-1].answer)
"""
    run = subprocess.run(["bash", "-c", 'ulimit -v 600000 && exec "$0" -c "$1"', sys.executable,
                          code], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    first, last = run.stdout.splitlines()
    assert first.startswith("raised solve_many could not start thread "), run.stdout
    assert "try fewer jobs" in first
    assert last == f"1 {pexolin.solve(examples[0]).answer}"


def test_version_and_names():
    for program in ("PEXOLIN_BATCH_BINARY", "PEXOLIN_EXPLAIN_BINARY"):
        printed = subprocess.run([binary(program), "--version"], capture_output=True,
                                 text=True).stdout.split()
        assert printed[-1] == pexolin.__version__
    assert dir(pexolin) == sorted(pexolin.__all__ + ["__version__"])
    for name in pexolin.__all__:
        assert getattr(pexolin, name).__module__ == "pexolin"


def test_python_m_pexolin_prints_the_batch_s_lines(random_inputs, tmp_path, examples):
    odd = os.path.join(os.fsencode(tmp_path), b"\xff odd\tname.in")
    with open(odd, "wb") as f:
        f.write(read_bytes(examples[0]))
    paths = random_inputs[:FAMILIES * 50]
    listed = tmp_path / "list"
    listed.write_bytes(b"".join(os.fsencode(p) + b"\n" for p in paths[1:]))
    for options in ([], ["--warnings"]):
        arguments = [*options, "--jobs", "3", paths[0], os.fsdecode(odd), "--files-from",
                     str(listed)]
        ours = subprocess.run([sys.executable, "-m", "pexolin", *arguments], capture_output=True)
        batch = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), *arguments], capture_output=True)
        assert ours.stdout.count(b"\n") == len(paths) + 1
        assert (ours.returncode, ours.stdout, ours.stderr) == \
            (batch.returncode, batch.stdout, batch.stderr)
    solved = subprocess.run([sys.executable, "-m", "pexolin", str(examples[0])],
                            capture_output=True)
    assert solved.returncode == 0
    usage = subprocess.run([sys.executable, "-m", "pexolin"], capture_output=True)
    assert usage.returncode == 64 and usage.stdout == b""


def test_python_m_pexolin_is_the_batch_on_every_kind_of_run(examples, tmp_path):
    # Each run in a copy of its own of one folder, by relative paths, so that
    # --record writes alike and the lines are the same bytes.
    def folder(root):
        sets = root / "sets"
        (sets / "deep").mkdir(parents=True)
        for i, example in enumerate(examples[:6]):
            (sets / ("deep" if i % 2 else ".") / f"{i}.in").write_bytes(read_bytes(example))
        (sets / "line\nend.in").write_bytes(read_bytes(examples[0]))
        (sets / "stops.in").write_bytes(b"3 2\n1 2 9 5\n")
        (root / "nul-list").write_bytes(b"sets/0.in\nsets/\0.in\n")
        (root / "nul-ok").write_bytes(b"sets/0.in\0sets/line\nend.in\0")
        return root

    runs = [
        ["sets"],
        ["--json", "sets"],
        ["--warnings", "--json", "--jobs", "2", "sets"],
        ["--record", "sets"],
        ["--record", "sets", "--check"],
        ["--check", "sets"],
        ["--files-from", "nul-list"],
        ["--null", "--files-from", "nul-ok"],
        ["--jobs", "0", "sets"],
        ["--no-such-option"],
        [],
        ["--help"],
    ]
    ours_root = folder(tmp_path / "ours")
    batch_root = folder(tmp_path / "batch")
    statuses = set()
    for arguments in runs:
        ours = subprocess.run([sys.executable, "-m", "pexolin", *arguments], cwd=ours_root,
                              capture_output=True)
        batch = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), *arguments], cwd=batch_root,
                               capture_output=True)
        assert (ours.returncode, ours.stdout, ours.stderr) == \
            (batch.returncode, batch.stdout, batch.stderr), arguments
        statuses.add(batch.returncode)
    # The runs above reach every status they are meant to.
    assert {0, 1, 64, 65} <= statuses
    for copy in (ours_root, batch_root):
        assert sorted(p.name for p in (copy / "sets").rglob("*.out")) == \
            sorted(p.name[:-3] + ".out" for p in (batch_root / "sets").rglob("*.in"))


def test_the_report_s_type_in_the_stubs_has_the_report_s_keys(examples):
    # The stubs' TypedDict, read as Python: its keys are a report's keys.
    import ast
    stubs = pathlib.Path(pexolin.__file__).with_name("__init__.pyi").read_text()
    keys = {}
    for node in ast.parse(stubs).body:
        if isinstance(node, ast.ClassDef) and node.name in ("Report", "ReportWarning"):
            keys[node.name] = {item.target.id for item in node.body
                               if isinstance(item, ast.AnnAssign)}
    report = pexolin.explain(pexolin_explain_stop_example())
    assert set(report) == keys["Report"]
    assert report["warnings"] and set(report["warnings"][0]) == keys["ReportWarning"]


def pexolin_explain_stop_example():
    return b"3 2\n1 2 1 1\n2 3 1 1\n"
