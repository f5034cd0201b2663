"""Shared fixtures: the real binaries, random input files, and pexolin's own
outcome for a file, from a run of the binary in a directory of its own."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import pexolin

FAMILIES = 11  # pexolin-random-inputs cycles through them in this order
FILES_PER_FAMILY = 2000

INPUT_NAME = "8-pexo~1.in"


def binary(name):
    return os.environ[name]


@pytest.fixture(scope="session")
def examples():
    return sorted(pathlib.Path(os.environ["PEXOLIN_EXAMPLES"]).glob("*.in"))


def make_random_inputs(directory, count, seed):
    listed = subprocess.run([binary("PEXOLIN_RANDOM_INPUTS"), str(directory), str(count),
                             str(seed)], check=True, capture_output=True).stdout
    return listed.decode().splitlines()


@pytest.fixture(scope="session")
def random_inputs(tmp_path_factory):
    """At least FILES_PER_FAMILY files of every family, in the tool's order."""
    return make_random_inputs(tmp_path_factory.mktemp("random"), FAMILIES * FILES_PER_FAMILY, 18)


class BinaryRunner:
    """Runs the real pexolin on any path, in a directory per thread where
    8-pexo~1.in is a symbolic link to the path: it opens the file (or
    directory, or nothing) the path names, as a copy would."""

    def __init__(self, root):
        self._root = root
        self._local = threading.local()

    def _directory(self):
        if not hasattr(self._local, "directory"):
            self._local.directory = tempfile.mkdtemp(dir=self._root)
        return self._local.directory

    def outcome(self, path):
        directory = self._directory()
        link = os.path.join(directory, INPUT_NAME)
        result = os.path.join(directory, "pexolin.out")
        for stale in (link, result):
            if os.path.lexists(stale):
                os.remove(stale)
        os.symlink(os.path.abspath(path), link)
        run = subprocess.run([binary("PEXOLIN_BINARY")], cwd=directory, capture_output=True)
        written = b""
        if os.path.exists(result):
            with open(result, "rb") as f:
                written = f.read()
        return run.returncode, run.stdout, written


@pytest.fixture(scope="session")
def pexolin_binary(tmp_path_factory):
    return BinaryRunner(tmp_path_factory.mktemp("runs"))


def binary_outcomes(runner, paths):
    with ThreadPoolExecutor(max_workers=6) as pool:
        return list(pool.map(runner.outcome, paths))


def as_binary_gives(outcome):
    """The outcome in the binary's terms: exit status, standard output, the
    bytes of pexolin.out."""
    printed = b"" if outcome.stop is None else outcome.stop.message.encode() + b"\r\n"
    return outcome.status, printed, outcome.result
