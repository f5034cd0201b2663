#!/usr/bin/env bash
# Checks that every C and C++ file is formatted as .clang-format says, and
# that clang-tidy (.clang-tidy) finds nothing in the core library and in the
# companions' code (batch/, and explain/ with its lsp/, their tests aside). Needs the
# compile commands of a configured build (the release preset writes them).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"

# The Win32 seam is compiled in the windows build only, which has no
# compile commands for clang-tidy (windows.h is mingw-w64's).
mapfile -t core < <(git ls-files 'host/*.cpp' 'textio/*.cpp' 'network/*.cpp' 'solver/*.cpp' \
                    'frame/*.cpp' | grep -v '_test\.cpp$' | grep -v '^host/win32_')
mapfile -t companions < <(git ls-files 'batch/*.cpp' 'explain/*.cpp' | grep -v '_test\.cpp$')
# Every check is an error, so clang-tidy's status carries any finding. A
# run's state belongs to its caller: the core holds no mutable global.
if ! report="$(clang-tidy -p "$build" --quiet \
                 --checks='cppcoreguidelines-avoid-non-const-global-variables' "${core[@]}" 2>&1 &&
               clang-tidy -p "$build" --quiet "${companions[@]}" 2>&1)"; then
  grep -v 'warnings generated' <<<"$report"
  exit 1
fi
echo "lint: formatting and clang-tidy clean"
