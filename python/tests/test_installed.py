"""The package as installed: with PEXOLIN_EXPECT_INSTALLED set (by
python/wheel_test.sh), pexolin must come from that environment, not from a
build tree or the sources."""

import os
import subprocess
import sys

import pytest

import pexolin

INSTALLED = os.environ.get("PEXOLIN_EXPECT_INSTALLED")


@pytest.mark.skipif(not INSTALLED, reason="not run from an installed wheel")
def test_the_module_is_the_installed_one():
    prefix = os.path.realpath(INSTALLED)
    assert os.path.realpath(sys.prefix) == prefix
    for module in (pexolin, pexolin._pexolin):
        assert os.path.realpath(module.__file__).startswith(prefix + os.sep), module.__file__
    package = os.path.dirname(pexolin.__file__)
    for name in ("__init__.pyi", "py.typed", "dask.py", "__main__.py"):
        assert os.path.isfile(os.path.join(package, name)), name
    shown = subprocess.run([sys.executable, "-m", "pexolin", "--version"], capture_output=True,
                           text=True, cwd="/")
    assert shown.stdout.split()[-1] == pexolin.__version__
