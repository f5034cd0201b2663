"""pexolin.dask on a real cluster on this machine: a scheduler and four
worker processes on 127.0.0.1, against pexolin-batch's lines."""

import logging
import os
import signal
import subprocess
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
