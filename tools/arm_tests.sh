#!/usr/bin/env bash
# Cross-builds pexolin and its core's tests for 64-bit ARM Linux
# (tools/aarch64-toolchain.cmake, GoogleTest from /usr/src/googletest) and
# runs them under qemu-aarch64: the unit tests, the fuzz corpus replays and
# the pexolin binary's tests. Needs g++-aarch64-linux-gnu, qemu-user and
# googletest's sources (libgtest-dev). The companions are not built.
#
#   bash tools/arm_tests.sh [BUILD_DIR]    (default: build-aarch64)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-aarch64}"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=tools/aarch64-toolchain.cmake \
      -DCMAKE_BUILD_TYPE=Release -DPEXOLIN_CORE_ONLY=ON >/dev/null
cmake --build "$build" -j 6 >/dev/null
file "$build/pexolin" | grep -q 'ARM aarch64' || { echo "arm_tests: not an ARM binary" >&2; exit 1; }
(cd "$build" && ctest --output-on-failure -j 6)
