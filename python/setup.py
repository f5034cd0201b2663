"""The extension of the pexolin package, built by the project's CMake.

build_ext configures the project (its root is this folder's parent) without
tests, builds the one target _pexolin, and puts the shared object where the
wheel takes it from. The version is the project's one, in VERSION at its root.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent


def project_version() -> str:
    version = (ROOT / "VERSION").read_text().strip()
    if re.fullmatch(r"[0-9]+(\.[0-9]+)*", version) is None:
        raise RuntimeError(f"VERSION holds {version!r}, not a version")
    return version


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        jobs = os.environ.get("PEXOLIN_BUILD_JOBS", str(min(4, len(os.sched_getaffinity(0)))))
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPEXOLIN_TESTS=OFF", "-DPEXOLIN_STATIC=OFF", "-DPEXOLIN_PYTHON=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_pexolin", "-j", jobs],
                       check=True)
        built = next((build / "python" / "pexolin").glob("_pexolin*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=project_version(),
      ext_modules=[Extension("pexolin._pexolin", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
