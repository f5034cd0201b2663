#!/usr/bin/env bash
# The package as a user gets it: builds the wheel offline with Debian's
# setuptools, installs it into a fresh venv (with the system's packages, for
# python3-distributed and python3-tqdm) and runs the module's tests there,
# from a folder outside the source tree, against the programs of BUILD.
#   bash python/wheel_test.sh [BUILD]    (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-release}")
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" -m pip wheel --no-build-isolation --no-deps --no-index -w "$work/wheels" ./python
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-deps "$work"/wheels/pexolin-*.whl

cd "$work"
env -u PYTHONPATH \
  PEXOLIN_BINARY="$build/pexolin" PEXOLIN_BATCH_BINARY="$build/pexolin-batch" \
  PEXOLIN_EXPLAIN_BINARY="$build/pexolin-explain" \
  PEXOLIN_RANDOM_INPUTS="$build/pexolin-random-inputs" PEXOLIN_EXAMPLES="$root/examples" \
  PEXOLIN_EXPECT_INSTALLED="$work/venv" \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider --rootdir "$work" \
    "$root/python/tests/test_installed.py" "$root/python/tests/test_module.py" \
    "$root/python/tests/test_dask.py" "$root/python/tests/test_dask_tls.py"
