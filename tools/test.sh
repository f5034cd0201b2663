#!/usr/bin/env bash
# README's test command: installs what building and testing need, where it
# is missing (Debian packages, as root), then runs every leg of the tests in
# turn and stops at the first that fails. CI runs it too (.ci/run).
#
#   bash tools/test.sh
#
# A new leg is one more line in `legs`; the packages it needs go in
# `packages`.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything the builds and the tests need: one list, here alone.
packages=(cmake g++ make libgtest-dev libgmock-dev clang libclang-rt-14-dev
          strace util-linux clang-format clang-tidy
          nlohmann-json3-dev libfmt-dev graphviz vim-nox python3-jsonschema
          g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user file
          python3-dev pybind11-dev python3-pytest python3-distributed
          python3-tqdm python3-venv python3-setuptools python3-pip python3-wheel
          nftables iproute2 openssl
          emscripten chromium fonts-liberation
          g++-mingw-w64-x86-64-posix wine64 groff unzip dpkg-dev man-db lintian
          neovim emacs-nox elpa-eglot)

# The legs, in order: the release, sanitizer and portable-kernel builds
# with the whole suite, the engine on two threads and the worker pool under
# ThreadSanitizer, the core's tests cross-built for 64-bit ARM under qemu,
# the Windows programs
# cross-built and compared with the native ones under wine, the .deb
# installed in a throwaway namespace, the formatting and
# clang-tidy check, each fuzz target for a bounded time, then the page:
# npm ci, its WebAssembly build, and its tests against the release build's
# programs and in chromium; then the Python package built as a wheel and
# tested from a fresh venv, and pexolin.dask on hosts made of network
# namespaces (as root).
legs=("cmake --workflow --preset release"
      "cmake --workflow --preset sanitize"
      "cmake --workflow --preset portable"
      "cmake --workflow --preset tsan"
      "bash tools/arm_tests.sh"
      "bash tools/windows_tests.sh"
      "bash tools/package_tests.sh"
      "bash tools/lint.sh"
      "bash fuzz/run.sh 60"
      "bash web/test.sh"
      "bash python/wheel_test.sh build-release"
      "bash python/cluster_test.sh build-release")

bash tools/install_missing.sh "${packages[@]}"

# The presets fix no number of jobs: builds and tests take one per core,
# unless set.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

for leg in "${legs[@]}"; do
  echo "== $leg"
  start=$SECONDS
  # Each leg is a plain command line: split on blanks, no shell in between.
  read -r -a command <<<"$leg"
  "${command[@]}"
  echo "== $leg: $((SECONDS - start)) s"
done
echo "== every leg passed"
