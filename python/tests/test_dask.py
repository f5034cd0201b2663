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


def test_outcomes_equal_the_batchs_line_for_line(client, files, batch_lines):
    run = pexolin.dask.solve(client, files, chunk_size=500)
    assert lines_of(run) == batch_lines
    assert run.lost_workers == []
    # Every worker took part, and no chunk was taken twice.
    assert len(run.solved_by) == 4
    assert sum(run.solved_by.values()) == FILES // 500


def test_a_worker_killed_mid_run_loses_nothing_and_doubles_nothing(client, files, batch_lines,
                                                                   caplog):
    pids = client.run(os.getpid)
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
        (lambda: pexolin.dask.solve(client, [b"bytes.in"]), TypeError),
        (lambda: pexolin.dask.solve(client, [3]), TypeError),
        (lambda: pexolin.dask.solve(client, ["a.in"], chunk_size=0), ValueError),
        (lambda: pexolin.dask.solve(client, ["a.in"], chunk_size="9"), TypeError),
    ]:
        with pytest.raises(error):
            call()
    assert list(pexolin.dask.solve(client, [])) == []


def test_relative_paths_are_made_absolute_on_the_client(client, files, batch_lines, monkeypatch):
    # The workers' working folder is not the client's.
    folder = os.path.dirname(files[0])
    monkeypatch.chdir(folder)
    some = files[:2000]
    run = pexolin.dask.solve(client, [os.path.relpath(p) for p in some], chunk_size=300)
    assert lines_of(run) == batch_lines[:2000]


def test_every_worker_is_checked_before_a_file_is_solved(client, tmp_path):
    missing = str(tmp_path / "not-there.in")
    with pytest.raises(pexolin.dask.WorkerCheckFailed) as raised:
        pexolin.dask.solve(client, [missing, missing])
    workers = sorted(client.scheduler_info()["workers"])
    assert sorted(raised.value.problems) == workers
    for worker in workers:
        assert f"worker {worker} has no file at {missing}" in str(raised.value)


@pytest.mark.parametrize("package, problem", [
    ("raise ImportError('no engine here')",
     "cannot import pexolin (ImportError: no engine here)"),
    ("__version__ = '0.0'", "has pexolin 0.0, not the client's {version}"),
])
def test_a_worker_without_the_module_or_at_another_version_is_named(client, files, tmp_path,
                                                                    package, problem):
    (tmp_path / "pexolin").mkdir()
    (tmp_path / "pexolin" / "__init__.py").write_text(package + "\n")
    before = set(client.scheduler_info()["workers"])
    environment = dict(os.environ, PYTHONPATH=str(tmp_path))
    scheduler = client.scheduler.address
    worker = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", scheduler,
                               "--nthreads", "1", "--no-nanny", "--no-dashboard",
                               "--host", "127.0.0.1"], env=environment, cwd=tmp_path,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not set(client.scheduler_info()["workers"]) - before:
            assert time.monotonic() < deadline and worker.poll() is None
            time.sleep(0.1)
        (added,) = set(client.scheduler_info()["workers"]) - before
        with pytest.raises(pexolin.dask.WorkerCheckFailed) as raised:
            pexolin.dask.solve(client, files[:10])
        assert raised.value.problems == {
            added: problem.format(version=pexolin.__version__)}
        assert f"worker {added} " in str(raised.value)
    finally:
        worker.terminate()
        worker.wait(timeout=30)
        deadline = time.monotonic() + 30
        while set(client.scheduler_info()["workers"]) - before and time.monotonic() < deadline:
            time.sleep(0.1)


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
