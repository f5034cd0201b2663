#!/usr/bin/env bash
# README's two commands as a user pastes them: the first installs only what
# building and running needs and builds without the tests; the second is
# tools/test.sh, which CI runs too and which holds every package the tests
# need. Fails on the first difference.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "readme_commands_test: $*" >&2; exit 1; }

first="$(grep -m1 '^    apt-get update && apt-get install' README.md)" || fail "no install command in README"
read -r -a words <<<"${first#*--no-install-recommends }"
installed=()
for word in "${words[@]}"; do
  [ "$word" = "&&" ] && break
  installed+=("$word")
done
lean=" cmake g++ make nlohmann-json3-dev libfmt-dev "
for p in "${installed[@]}"; do
  [[ "$lean" == *" $p "* ]] || fail "README's first command installs $p, which building and running do not need"
done
for p in $lean; do
  [[ " ${installed[*]} " == *" $p "* ]] || fail "README's first command does not install $p"
done
[[ "$first" == *"-DPEXOLIN_TESTS=OFF"* ]] || fail "README's first command builds the tests"
[[ "$first" == *"cat run/pexolin.out" ]] || fail "README's first command does not show the answer"

grep -qx '    bash tools/test.sh' README.md || fail "README's test command is not bash tools/test.sh"
grep -q '^exec bash tools/test.sh$' .ci/run || fail ".ci/run does not run tools/test.sh"
grep -q 'apt-get' .ci/run && fail ".ci/run installs packages of its own: tools/test.sh owns the list"
# Every package the first command installs is in the test script's list.
listed=" $(sed -n '/^packages=(/,/)/p' tools/test.sh | sed 's/^packages=(//; s/)$//' | tr -s ' \n' '  ') "
for p in "${installed[@]}"; do
  [[ "$listed" == *" $p "* ]] || fail "tools/test.sh does not install $p"
done
echo "readme_commands_test: ok"
