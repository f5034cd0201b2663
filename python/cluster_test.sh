#!/usr/bin/env bash
# pexolin.dask across hosts made of network namespaces (as root): see
# python/tests/test_dask_hosts.py. Skipped, by name, where namespaces
# cannot be made.
#   bash python/cluster_test.sh [BUILD]    (default: build-release)
# PEXOLIN_CLUSTER_FILES sets the number of files (100,000 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-release}")
env PYTHONPATH="$build/python" \
  PEXOLIN_BINARY="$build/pexolin" PEXOLIN_BATCH_BINARY="$build/pexolin-batch" \
  PEXOLIN_EXPLAIN_BINARY="$build/pexolin-explain" \
  PEXOLIN_RANDOM_INPUTS="$build/pexolin-random-inputs" PEXOLIN_EXAMPLES="$root/examples" \
  /usr/bin/python3 -m pytest -q -rs -s -p no:cacheprovider "$root/python/tests/test_dask_hosts.py"
