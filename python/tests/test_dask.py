"""pexolin.dask on a real cluster on this machine: a scheduler and four
worker processes on 127.0.0.1, against pexolin-batch's lines."""

import logging
import os
import signal
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")

import dask

import pexolin
import pexolin.dask
from conftest import binary, make_random_inputs

# 20,000 in the suite, to keep it short; PEXOLIN_DASK_FILES=100000 for the
# full run README gives.
FILES = int(os.environ.get("PEXOLIN_DASK_FILES", "20000"))


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        yield client


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    return make_random_inputs(tmp_path_factory.mktemp("cluster"), FILES, 4)


@pytest.fixture(scope="module")
def batch_lines(files, tmp_path_factory):
    listed = tmp_path_factory.mktemp("list") / "list"
    listed.write_text("".join(p + "\n" for p in files))
    run = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), "--jobs", "4", "--files-from",
                          str(listed)], capture_output=True)
    assert run.returncode == 1 and run.stderr == b""
    return run.stdout.decode().splitlines()


def lines_of(pairs):
    return [f"{path}\t{outcome.line}" for path, outcome in pairs]


def test_lines_are_the_batchs_and_outcomes_are_the_modules(client, files, batch_lines):
    run = pexolin.dask.solve(client, files, chunk_size=500)
    assert b"".join(run.lines()).decode().splitlines() == batch_lines
    assert run.lost_workers == [] and run.slow_workers == []
    # Every worker took part, and no chunk was taken twice.
    assert len(run.solved_by) == 4
    assert sum(run.solved_by.values()) == FILES // 500
    some = files[:3000]
    pairs = list(pexolin.dask.solve(client, some, chunk_size=700))
    assert [p for p, _ in pairs] == some
    assert [o for _, o in pairs] == pexolin.solve_many(some)


def test_warnings_give_the_batchs_warning_column_and_the_modules_warnings(client, files,
                                                                         tmp_path):
    some = files[:1100]
    (tmp_path / "list").write_text("".join(p + "\n" for p in some))
    batch = subprocess.run([binary("PEXOLIN_BATCH_BINARY"), "--warnings", "--jobs", "2",
                            "--files-from", str(tmp_path / "list")], capture_output=True)
    run = pexolin.dask.solve(client, some, chunk_size=300, warnings=True)
    assert b"".join(run.lines()) == batch.stdout
    pairs = list(pexolin.dask.solve(client, some, chunk_size=300, warnings=True))
    assert [o for _, o in pairs] == pexolin.solve_many(some, warnings=True)
    assert any(o.warnings for _, o in pairs)


def test_a_worker_killed_mid_run_loses_nothing_and_doubles_nothing(client, files, batch_lines,
                                                                   caplog):
    pids = client.run(os.getpid)
    # A long-lived scheduler's event log is full: a worker's removal is
    # still learnt, and no run has to read the log.
    length = dask.config.get("distributed.scheduler.events-log-length")
    client.run_on_scheduler(lambda dask_scheduler: [
        dask_scheduler.log_event("all", {"action": "filler", "n": n}) for n in range(length)])
    run = pexolin.dask.solve(client, files, chunk_size=200, ahead=40)
    taken = []
    with caplog.at_level(logging.WARNING, logger="pexolin.dask"):
        for pair in run:
            taken.append(pair)
            if len(taken) == FILES // 10:
                # Chunks of this run are in flight and done on every worker:
                # one of them goes, with what it held.
                victim = sorted(pids)[1]
                os.kill(pids[victim], signal.SIGKILL)
                deadline = time.monotonic() + 30
                while victim in client.scheduler_info()["workers"]:
                    assert time.monotonic() < deadline, "the scheduler never noticed"
                    time.sleep(0.05)
    assert [path for path, _ in taken] == files
    assert lines_of(taken) == batch_lines
    assert run.lost_workers == [victim]
    assert victim in caplog.text


def test_bad_arguments(client):
    for call, error in [
        (lambda: pexolin.dask.solve(client, "one.in"), TypeError),
        (lambda: pexolin.dask.solve(client, b"one.in"), TypeError),
        (lambda: pexolin.dask.solve(client, [3]), TypeError),
        (lambda: pexolin.dask.solve(client, 3), TypeError),
        (lambda: pexolin.dask.solve(client), TypeError),
        (lambda: pexolin.dask.solve(client, ["a.in"], chunk_size=0), ValueError),
        (lambda: pexolin.dask.solve(client, ["a.in"], chunk_size="9"), TypeError),
        (lambda: pexolin.dask.solve(client, ["a.in"], start=-1), ValueError),
        (lambda: pexolin.dask.solve(client, ["a.in"], quiet=0), ValueError),
        (lambda: pexolin.dask.solve(client, ["a.in"], deadline=-2), ValueError),
    ]:
        with pytest.raises(error):
            call()
    assert list(pexolin.dask.solve(client, [])) == []
    with pytest.raises(ValueError):
        list(pexolin.dask.solve(client, [b"a\0b.in"]))


def test_a_run_is_taken_once(client, files, batch_lines):
    run = pexolin.dask.solve(client, files[:50], chunk_size=20)
    assert lines_of(run) == batch_lines[:50]
    for again in (lambda: list(run), lambda: list(run.lines()), run.futures):
        with pytest.raises(RuntimeError, match="taken once"):
            again()


def test_bytes_paths_an_iterable_start_and_the_current_client(client, files, batch_lines):
    some = files[:1200]
    with client.as_current():
        run = pexolin.dask.solve(None, (os.fsencode(p) for p in some), chunk_size=250, start=100)
        pairs = list(run)
    assert [p for p, _ in pairs] == [os.fsencode(p) for p in some[100:]]
    assert lines_of((p.decode(), o) for p, o in pairs) == batch_lines[100:1200]
    with pytest.raises(TypeError, match="not known"):
        len(run)
    assert len(pexolin.dask.solve(client, some, start=1000)) == 200


def test_futures_work_with_as_completed_and_wait(client, files, batch_lines):
    some = files[:2000]
    futures = pexolin.dask.solve(client, some, chunk_size=300).futures()
    assert len(futures) == 7
    distributed.wait(futures)
    assert all(f.status == "finished" for f in futures)
    seen = {f.key for f in distributed.as_completed(futures)}
    assert seen == {f.key for f in futures}
    results = [f.result() for f in futures]
    assert all(problem is None for problem, _, _ in results)
    assert b"".join(lines for _, _, lines in results).decode().splitlines() == \
        batch_lines[:2000]


def test_relative_paths_are_made_absolute_on_the_client(client, files, batch_lines, monkeypatch):
    # The workers' working folder is not the client's.
    folder = os.path.dirname(files[0])
    monkeypatch.chdir(folder)
    some = files[:2000]
    run = pexolin.dask.solve(client, [os.path.relpath(p) for p in some], chunk_size=300)
    assert lines_of(run) == batch_lines[:2000]


def test_a_missing_file_is_an_outcome_even_first(client, files, tmp_path):
    missing = str(tmp_path / "not-there.in")
    pairs = list(pexolin.dask.solve(client, [missing, files[0], missing]))
    assert [o for _, o in pairs] == pexolin.solve_many([missing, files[0], missing])
    assert pairs[0][1].status == 2


def can_hide_folders():
    made = subprocess.run(["unshare", "--mount", "true"], capture_output=True)
    return made.returncode == 0


class BadWorker:
    """A worker process of one thread joined to the client's scheduler that
    cannot solve the files as the client would: without the module, at
    another version, or in a mount namespace of its own where the files'
    folder is an empty one."""

    def __init__(self, client, kind, files_folder, tmp_path):
        command = [sys.executable, "-m", "distributed.cli.dask_worker", client.scheduler.address,
                   "--nthreads", "1", "--no-nanny", "--no-dashboard", "--host", "127.0.0.1",
                   "--local-directory", str(tmp_path)]
        tmp_path.mkdir(exist_ok=True)
        environment = dict(os.environ)
        if kind in ("no module", "other version"):
            (tmp_path / "pexolin").mkdir()
            (tmp_path / "pexolin" / "__init__.py").write_text(
                "raise ImportError('no engine here')\n" if kind == "no module" else
                "__version__ = '0.0'\n")
            environment["PYTHONPATH"] = str(tmp_path)
        else:
            hidden = os.path.dirname(files_folder)
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       'mount -t tmpfs tmpfs "$0" && mkdir "$0/$1" && shift && exec "$@"',
                       hidden, os.path.basename(files_folder), *command]
        self.client = client
        before = set(client.scheduler_info()["workers"])
        # Its own folder as the working one: `python -m` puts that first on
        # the path, and the caller's may hold the real package.
        self.process = subprocess.Popen(command, env=environment, cwd=tmp_path,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not set(client.scheduler_info()["workers"]) - before:
            assert time.monotonic() < deadline and self.process.poll() is None
            time.sleep(0.1)
        (self.address,) = set(client.scheduler_info()["workers"]) - before

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        deadline = time.monotonic() + 30
        while self.address in self.client.scheduler_info()["workers"] and \
                time.monotonic() < deadline:
            time.sleep(0.1)


PROBLEMS = {
    "no module": "cannot import pexolin (ImportError: no engine here)",
    "other version": "has pexolin 0.0, not the client's {version}",
    "blind": "has another folder at {folder}, not the client's",
}


@pytest.mark.parametrize("kind", sorted(PROBLEMS))
def test_a_worker_that_fails_the_check_gives_no_outcome_and_is_named(client, files, batch_lines,
                                                                     tmp_path, caplog, kind):
    if kind == "blind" and not can_hide_folders():
        pytest.skip("a mount namespace cannot be made here (not root)")
    folder = os.path.dirname(files[0])
    bad = BadWorker(client, kind, folder, tmp_path / "worker")
    problem = PROBLEMS[kind].format(version=pexolin.__version__, folder=folder)
    try:
        # Small chunks, many in flight: the bad worker is given some.
        run = pexolin.dask.solve(client, files[:6000], chunk_size=100, ahead=60)
        with caplog.at_level(logging.WARNING, logger="pexolin.dask"):
            assert lines_of(run) == batch_lines[:6000]
        assert run.lost_workers == [bad.address]
        assert bad.address not in run.solved_by
        assert f"worker {bad.address} {problem}" in caplog.text
    finally:
        bad.stop()


def test_with_no_good_worker_left_the_error_names_the_bad_ones(files, tmp_path):
    with distributed.LocalCluster(n_workers=0, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        bad = [BadWorker(client, kind, os.path.dirname(files[0]), tmp_path / name)
               for kind, name in (("no module", "a"), ("other version", "b"))]
        try:
            with pytest.raises(pexolin.dask.WorkerCheckFailed) as raised:
                list(pexolin.dask.solve(client, files[:500], chunk_size=100))
            assert sorted(raised.value.problems) == sorted(w.address for w in bad)
            for worker in bad:
                assert f"worker {worker.address} " in str(raised.value)
        finally:
            for worker in bad:
                worker.stop()


@pytest.mark.parametrize("arguments", [dict(ahead=0), dict(ahead=-3), dict(chunk_size=0),
                                       dict(chunk_size=-1), dict(timeout=0)])
def test_ahead_chunk_size_and_timeout_below_their_least_are_errors(client, files, arguments):
    with pytest.raises(ValueError):
        pexolin.dask.solve(client, files[:5], **arguments)


def test_length_count_and_progress(client, files, capsys):
    some = files[:3000]
    run = pexolin.dask.solve(client, some, chunk_size=250, progress=True)
    assert len(run) == 3000 and run.done == 0
    seen = []
    for count, _ in enumerate(run, 1):
        seen.append(run.done == count)
    assert all(seen) and run.done == 3000
    err = capsys.readouterr().err
    assert "3000/3000" in err and "100%" in err
    list(pexolin.dask.solve(client, some[:10]))
    assert capsys.readouterr().err == ""


def test_no_worker_left_ends_the_run_with_an_error(files):
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        (worker,) = client.scheduler_info()["workers"]
        run = pexolin.dask.solve(client, files[:5000], chunk_size=100, ahead=2, timeout=3)
        taken = []
        started = time.monotonic()
        with pytest.raises(pexolin.dask.ClusterLost) as raised:
            for pair in run:
                taken.append(pair)
                if len(taken) == 100:
                    cluster.scale(0)
        assert time.monotonic() - started < 60
        assert raised.value.lost_workers == [worker] == run.lost_workers
        assert raised.value.missing == 5000 - len(taken) > 0
        assert f"lost: {worker}; {5000 - len(taken)} files have no outcome" in str(raised.value)
        # What was yielded stays valid.
        assert [o for _, o in taken] == pexolin.solve_many([p for p, _ in taken])


def test_a_stopped_worker_stalls_nothing(files, batch_lines, caplog):
    # The worker process itself is stopped, not its nanny: the scheduler
    # still sees it, and only the run's deadline frees its chunks.
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        pids = client.run(os.getpid)
        victim = sorted(pids)[0]
        some = files[:8000]
        run = pexolin.dask.solve(client, some, chunk_size=100, quiet=5)
        taken = []
        started = time.monotonic()
        try:
            with caplog.at_level(logging.WARNING, logger="pexolin.dask"):
                for pair in run:
                    taken.append(pair)
                    if len(taken) == 500:
                        os.kill(pids[victim], signal.SIGSTOP)
            seconds = time.monotonic() - started
        finally:
            os.kill(pids[victim], signal.SIGCONT)
        assert lines_of(taken) == batch_lines[:8000]
        assert seconds < 90
        assert run.slow_workers == [victim]
        assert f"held by worker {victim}" in caplog.text
        assert f"worker {victim} held a chunk past its deadline" in caplog.text


def test_a_lost_scheduler_is_a_typed_error_that_says_where_to_go_on(files, batch_lines,
                                                                    tmp_path):
    scheduler_file = tmp_path / "scheduler.json"
    scheduler = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler",
                                  "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                  "--scheduler-file", str(scheduler_file)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    worker = None
    try:
        deadline = time.monotonic() + 60
        while not scheduler_file.exists():
            assert time.monotonic() < deadline and scheduler.poll() is None
            time.sleep(0.1)
        time.sleep(0.5)  # the file is written whole
        worker = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker",
                                   "--scheduler-file", str(scheduler_file), "--nthreads", "1",
                                   "--no-nanny", "--no-dashboard", "--host", "127.0.0.1",
                                   "--local-directory", str(tmp_path)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with distributed.Client(scheduler_file=str(scheduler_file), timeout=20) as client:
            client.wait_for_workers(1, timeout=60)
            taken = []
            with pytest.raises(pexolin.dask.SchedulerLost) as raised:
                for pair in pexolin.dask.solve(client, files, chunk_size=200, ahead=2):
                    taken.append(pair)
                    if len(taken) == 1000:
                        scheduler.kill()
        assert raised.value.done == raised.value.start == len(taken) >= 1000
        assert raised.value.missing == len(files) - len(taken)
        assert f"start={len(taken)}" in str(raised.value)
        assert lines_of(taken) == batch_lines[:len(taken)]
    finally:
        for process in (scheduler, worker):
            if process is not None:
                process.kill()
                process.wait()
