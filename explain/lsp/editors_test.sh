#!/usr/bin/env bash
# pexolin-explain --lsp in real editors: Neovim (headless) or Emacs with
# eglot (batch; -q, as Debian's site start makes its ELPA packages loadable),
# on files made here.
# usage: editors_test.sh nvim|emacs PEXOLIN_EXPLAIN PEXOLIN
set -euo pipefail
editor=$1
export PEXOLIN_EXPLAIN=$2
pexolin=$3
here=$(cd "$(dirname "$0")" && pwd)
TEST_DIR=$(mktemp -d)
export TEST_DIR
trap 'rm -rf "$TEST_DIR"' EXIT

printf '3 2\r\n1 2 9 5\r\n2 3 2 5\r\n' > "$TEST_DIR/clean.in"
printf '3 2\n1 2 9 5\n2 3 2 5\n' > "$TEST_DIR/lf.in"
printf '3 2\r\n1 2 9\032 5\r\n2 3 2 5\r\n' > "$TEST_DIR/mark.in"
# pexolin's own answer for clean.in, for the hover on line 1.
mkdir "$TEST_DIR/run"
cp "$TEST_DIR/clean.in" "$TEST_DIR/run/8-pexo~1.in"
(cd "$TEST_DIR/run" && "$pexolin")
ANSWER=$(tr -d '\r\n' < "$TEST_DIR/run/pexolin.out")
export ANSWER

case $editor in
  nvim)
    HOME=$TEST_DIR timeout 120 nvim --headless -u NONE -i NONE -n \
      -c "luafile $here/neovim_test.lua" </dev/null
    ;;
  emacs)
    HOME=$TEST_DIR timeout 120 emacs --batch -q -l "$here/eglot_test.el"
    ;;
  *) echo "usage: $0 nvim|emacs PEXOLIN_EXPLAIN PEXOLIN" >&2; exit 64 ;;
esac
# The LF file, written with CR LF by the editor, is what pexolin reads.
if [[ $editor == nvim ]] && grep -q $'[^\r]$' "$TEST_DIR/lf.in"; then
  echo "lf.in was not written with CR LF" >&2
  exit 1
fi
