#!/usr/bin/env bash
# Cross-builds the Windows programs (the windows preset, with
# tools/mingw64-toolchain.cmake) and tests them under wine64 against the
# native ones (the release preset's):
#   - the core's unit tests and the fuzz corpus replays, cross-built;
#   - pexolin.exe and pexolin byte for byte on pexolin.out, the stop line and
#     the exit status: examples/, a missing file, a directory, edge files of
#     line ends, Ctrl-Z, NUL and 0xFF bytes, and random inputs;
#   - a break (SIGINT, which wine delivers as Ctrl-C) ends pexolin.exe with
#     255 and nothing printed;
#   - pexolin-explain.exe and pexolin-explain on the same files, in each form;
#   - pexolin-batch.exe (on threads) and pexolin-batch (on processes) on the
#     same list, with the options that change what it prints;
#   - names in Japanese, Greek and with accents (as arguments, in a walk, in
#     a --files-from list), wildcards, paths over 300 characters, a deep walk
#     and --record into a long folder, each printed as typed; a closed pipe;
#     the manifest and the version resource;
#   - the zip (made by the windows preset) holds what README says, and its
#     pexolin.exe runs.
# Installs g++-mingw-w64-x86-64-posix and wine64 where missing. Wine's prefix
# is made in the build folder; its server is kept up for the run and stopped
# at the end, by the prefix.
#
#   bash tools/windows_tests.sh [RANDOM_FILES] [EXPLAIN_FILES]   (3000, 500)
set -euo pipefail
# All of it in one function, read whole before it runs: bash reads a script
# as it goes, and an edit during a run would run some other text.
main() {
cd "$(dirname "$0")/.."
root="$PWD"
random_files="${1:-3000}"
explain_files="${2:-500}"
build="$root/build-windows"
native="$root/build-release"

packages=(g++-mingw-w64-x86-64-posix wine64 libgtest-dev nlohmann-json3-dev libfmt-dev groff unzip
          file)
bash tools/install_missing.sh "${packages[@]}"

cmake --workflow --preset windows >/dev/null
cmake --preset release >/dev/null
cmake --build "$native" -j 2 --target pexolin pexolin-explain pexolin-batch pexolin-random-inputs \
  >/dev/null
for exe in pexolin pexolin-explain pexolin-batch; do
  file "$build/$exe.exe" | grep -q 'PE32+ executable.*x86-64' ||
    { echo "windows_tests: $exe.exe is no 64-bit Windows program" >&2; exit 1; }
done

# Headless, quiet, and without the .NET and HTML engines wine would offer to
# download.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work="$(mktemp -d "$build/compare.XXXXXX")"
stop_wine() {
  "$wineserver" -k >/dev/null 2>&1 || true  # this prefix's server only
  rm -rf "$work"
}
trap stop_wine EXIT
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot -i </dev/null >/dev/null 2>&1
# One server for every run (a run then costs milliseconds, not seconds), and
# its daemons started once with their streams on /dev/null, so that they
# hold none of a test's pipes open. The server that wineboot (or an earlier
# run) left ends with its last client (Debian's wineserver passes -p0): were
# it still up, -p would not start ours, and every run would start a server
# of its own and could find it going away under it.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true
"$wineserver" -p </dev/null >/dev/null 2>&1
(cd "$work" && "$wine" "$build/pexolin.exe" </dev/null >/dev/null 2>&1) || true

echo "windows_tests: unit tests under wine"
# Each test is a wine start, and wine now and then fails a start or botches
# an end (see not_started below): a test that failed is run once more, and
# only one that fails again fails the leg. Those that passed then are named.
if ! (cd "$build" && ctest --output-on-failure -j 2 >"$build/unit-tests.log"); then
  again="$(grep -E '\((Failed|Not Run|Exception|SEGFAULT|Timeout)\)' "$build/unit-tests.log" || true)"
  (cd "$build" && ctest --output-on-failure --rerun-failed) || exit 1
  echo "windows_tests: passed when run again: $again"
fi

failures=0
fail() {
  echo "windows_tests: $*" >&2
  failures=$((failures + 1))
}

# The comparisons write in $here: the runs' folder and what each side gave.
here="$work/share0"
mkdir -p "$here/run"
# Puts the input at $1 (a file, a directory, or nothing) in the runs' folder.
place() {
  rm -rf "$here/run/8-pexo~1.in" "$here/run/pexolin.out"
  if [ -d "$1" ]; then
    mkdir "$here/run/8-pexo~1.in"
  elif [ -e "$1" ]; then
    cp "$1" "$here/run/8-pexo~1.in"
  fi
}
# Runs the rest of the line there and writes its standard output, status and
# result file to $1.
outcome() {
  local status=0
  (cd "$here/run" && "${@:2}" >"$1" 2>"$1.err") </dev/null || status=$?
  {
    echo "status $status"
    if [ -f "$here/run/pexolin.out" ]; then cat "$here/run/pexolin.out"; else echo "no result file"; fi
  } >>"$1"
}
# Runs the function $1 on every further argument, in two shares at once (a
# wine run mostly waits on its server), each in a folder of its own; adds
# up their failures, wine's failed starts, and the runs in $runs.
in_two_shares() {
  local job="$1" k
  shift
  for k in 0 1; do
    (
      here="$work/share$k"
      mkdir -p "$here/run"
      failures=0 wine_retries=0 runs=0
      local i=0 item
      for item in "$@"; do
        if [ $((i % 2)) = "$k" ]; then "$job" "$item"; fi
        i=$((i + 1))
      done
      echo "$failures $wine_retries $runs" >"$here/counts"
    ) &
  done
  wait
  runs=0
  for k in 0 1; do
    local counts=(1 0 0)
    [ -f "$work/share$k/counts" ] && read -ra counts <"$work/share$k/counts"
    rm -f "$work/share$k/counts"
    failures=$((failures + counts[0]))
    wine_retries=$((wine_retries + counts[1]))
    runs=$((runs + counts[2]))
  done
  here="$work/share0"
}
# A run that printed nothing and ended with 1 never reached the program:
# pexolin and pexolin-explain end with 0, a stop number or a usage status,
# and always print first. Under heavy load wine fails a start so about once
# in a thousand; such a run is made again, once, and counted. So is a run
# whose end wine's own loader botched ("Inconsistency detected by ld.so",
# status 127), seen once in a few thousand runs on a loaded machine: the
# program had printed what it should. $1: the run's outcome, $2: its
# standard error where it is kept apart.
wine_retries=0
not_started() {
  if [ "$(head -n 1 "$1")" != "status 1" ] &&
     ! grep -qs 'Inconsistency detected by ld.so' "$1" "${2:-/dev/null}"; then
    return 1
  fi
  wine_retries=$((wine_retries + 1))
  [ "$wine_retries" -le 10 ] || { fail "wine failed over 10 starts"; return 1; }
}
compare_core() {
  place "$1"
  outcome "$here/native" "$native/pexolin"
  place "$1"
  outcome "$here/windows" "$wine" "$build/pexolin.exe"
  if not_started "$here/windows" "$here/windows.err"; then
    place "$1"
    outcome "$here/windows" "$wine" "$build/pexolin.exe"
  fi
  cmp -s "$here/native" "$here/windows" ||
    fail "pexolin.exe differs on $1: $(od -An -c "$here/windows" | tr -s ' ' | head -c 200)" \
      "instead of $(od -An -c "$here/native" | tr -s ' ' | head -c 200);" \
      "its standard error: $(head -c 300 "$here/windows.err")"
  runs=$((runs + 1))
}

# Edge files, each from every example: the line ends turned to LF and to lone
# CR, a Ctrl-Z after the end and in the middle, a NUL and a 0xFF in a line.
edge="$work/edge"
mkdir -p "$edge"
for example in examples/*.in; do
  name="$(basename "$example" .in)"
  sed 's/\r$//' "$example" >"$edge/$name-lf.in"
  tr -d '\n' <"$example" >"$edge/$name-cr.in"
  { cat "$example"; printf '\032'; } >"$edge/$name-ctrl-z-end.in"
  { head -c 12 "$example"; printf '\032'; tail -c +13 "$example"; } >"$edge/$name-ctrl-z.in"
  { head -c 5 "$example"; printf '\000'; tail -c +6 "$example"; } >"$edge/$name-nul.in"
  { head -c 5 "$example"; printf '\377'; tail -c +6 "$example"; } >"$edge/$name-ff.in"
done

mkdir "$work/random"
"$native/pexolin-random-inputs" "$work/random" "$random_files" 26 >"$work/random.list"
mapfile -t randoms <"$work/random.list"

echo "windows_tests: pexolin.exe against pexolin"
in_two_shares compare_core examples/*.in "$work/missing" "$work/random" "$edge"/*.in \
  "${randoms[@]}"
core_runs=$runs

# A break while the run waits on its input: an empty pipe kept open.
place "$work/missing"
mkfifo "$here/run/8-pexo~1.in"
sleep 60 >"$here/run/8-pexo~1.in" &
writer=$!
(cd "$here/run" && exec "$wine" "$build/pexolin.exe" >"$work/break" 2>/dev/null) &
breaking=$!
sleep 1
kill -INT "$breaking"
status=0
wait "$breaking" || status=$?
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
[ "$status" = 255 ] && [ ! -s "$work/break" ] ||
  fail "a break ended pexolin.exe with $status and $(wc -c <"$work/break") bytes printed"

echo "windows_tests: pexolin-explain.exe against pexolin-explain"
compare_explain() {
  local status=0
  "$native/pexolin-explain" "$@" >"$here/native" 2>&1 </dev/null || status=$?
  echo "status $status" >>"$here/native"
  for attempt in first again; do
    status=0
    "$wine" "$build/pexolin-explain.exe" "$@" >"$here/windows" 2>&1 </dev/null || status=$?
    echo "status $status" >>"$here/windows"
    [ "$attempt" = first ] && not_started "$here/windows" || break
  done
  cmp -s "$here/native" "$here/windows" || fail "pexolin-explain.exe differs on $*"
  runs=$((runs + 1))
}
explain_forms() {
  compare_explain "$1"
  compare_explain --json "$1"
  compare_explain --dot "$1"
}
in_two_shares explain_forms examples/*.in "$work/missing" "$work/random" "$edge"/*.in \
  "${randoms[@]:0:$explain_files}"
compare_explain --dot=all examples/ring.in
compare_explain --stop 201 0001:000C
compare_explain --stop 7 9999:9999
compare_explain --bogus
explain_runs=$runs

echo "windows_tests: pexolin-batch.exe against pexolin-batch"
# Stored answers for --check: the right one for some files, a wrong one for
# others.
for example in examples/*.in; do cp "$example" "${example%.in}.out" "$edge/"; done
for wrong in "$edge"/*-lf.in; do printf '0\r\n' >"${wrong%.in}.out"; done
printf '%s\n' examples/*.in "$work/missing" "$work/random" "$edge"/*.in "${randoms[@]}" \
  >"$work/batch.list"
batch_runs=0
compare_batch() {
  local status=0
  "$native/pexolin-batch" "$@" >"$here/native" 2>&1 </dev/null || status=$?
  echo "status $status" >>"$here/native"
  status=0
  "$wine" "$build/pexolin-batch.exe" "$@" >"$here/windows" 2>&1 </dev/null || status=$?
  echo "status $status" >>"$here/windows"
  cmp -s "$here/native" "$here/windows" ||
    fail "pexolin-batch.exe differs with $*: $(diff "$here/native" "$here/windows" | head -5)"
  batch_runs=$((batch_runs + 1))
}
compare_batch --files-from "$work/batch.list"
compare_batch --jobs 1 --files-from "$work/batch.list"
compare_batch --jobs 3 --warnings --files-from "$work/batch.list"
compare_batch --strict --shard 1/3 --files-from "$work/batch.list"
compare_batch --check "$edge"/*.in
compare_batch --jobs 0
compare_batch --version

echo "windows_tests: names, long paths, wildcards and pipes as Windows users meet them"
# Runs pexolin-batch.exe or pexolin-explain.exe ($1) in the folder $2 with the
# rest of the line; its standard output, then its status, go to $here/got,
# and its standard error to $here/got.err.
run_in() {
  local program="$1" dir="$2" status=0
  shift 2
  for attempt in first again; do
    status=0
    (cd "$dir" && LC_ALL=C.UTF-8 "$wine" "$build/$program.exe" "$@" >"$here/got" 2>"$here/got.err") \
      </dev/null || status=$?
    echo "status $status" >>"$here/got"
    [ "$attempt" = first ] && not_started "$here/got" "$here/got.err" || break
  done
}
answer_of() { tr -d '\r\n' <"examples/$1.out"; }
# Compares $here/got with the lines given (the status last).
expect_lines() {
  local what="$1"
  shift
  printf '%s\n' "$@" >"$here/want"
  cmp -s "$here/want" "$here/got" ||
    fail "$what: $(diff "$here/want" "$here/got" | head -6 | tr '\n' ' ') $(head -c 200 "$here/got.err")"
}
names="$work/names"
mkdir -p "$names/sub/深い"
cp examples/three-nodes.in "$names/日本.in"
cp examples/ring.in "$names/café.in"
cp examples/negative.in "$names/sub/Ελλάδα.in"
cp examples/comments.in "$names/sub/深い/über.in"
cp examples/ring.in "$names/sub/notes.txt"
seven="$(answer_of three-nodes)" six="$(answer_of ring)" three="$(answer_of negative)"
four="$(answer_of comments)"
printf '日本.in\r\ncafé.in\r\nsub\\Ελλάδα.in\r\n' >"$names/list.txt"
# Each case: a name, the program, its arguments (| between them), and the
# lines it must print.
while IFS=';' read -r what program args want; do
  IFS='|' read -ra words <<<"$args"
  IFS='|' read -ra lines <<<"$want"
  run_in "$program" "$names" "${words[@]}"
  expect_lines "$what" "${lines[@]}"
done <<CASES
names as arguments;pexolin-batch;日本.in|café.in|sub\\Ελλάδα.in;日本.in	$seven|café.in	$six|sub\\Ελλάδα.in	$three|status 0
a walk, joined with backslashes;pexolin-batch;sub;sub\\Ελλάδα.in	$three|sub\\深い\\über.in	$four|status 0
a walk of a folder given with its backslash;pexolin-batch;sub\\;sub\\Ελλάδα.in	$three|sub\\深い\\über.in	$four|status 0
a UTF-8 list in CR LF;pexolin-batch;--files-from|list.txt;日本.in	$seven|café.in	$six|sub\\Ελλάδα.in	$three|status 0
wildcards;pexolin-batch;*.in|sub\\*.in;café.in	$six|日本.in	$seven|sub\\Ελλάδα.in	$three|status 0
a question mark;pexolin-batch;??.in;日本.in	$seven|status 0
a pattern that matches nothing;pexolin-batch;日本.in|nothing*.in;status 64
explain's pattern that matches nothing;pexolin-explain;sub\\*.out;status 64
CASES
run_in pexolin-explain "$names" --json 'caf?.in'
grep -qF '"file":"café.in","status":0' "$here/got" ||
  fail "pexolin-explain.exe caf?.in: $(head -c 200 "$here/got") $(cat "$here/got.err")"
run_in pexolin-batch "$names" 日本.in 'nothing*.in'
grep -qF 'no file matches nothing*.in' "$here/got.err" ||
  fail "a pattern that matches nothing is not named: $(cat "$here/got.err")"
# A name that needs quotes for another byte (one Windows refuses) is quoted,
# its backslashes escaped so that the quoted form reads one way.
run_in pexolin-batch "$names" 'sub\a"b.in'
[ "$(cut -f 1 "$here/got" | head -n 1)" = '"sub\\a\"b.in"' ] ||
  fail "a quote in a name is shown as $(head -n 1 "$here/got")"

# Long paths: twelve folders of 30 characters, over 370 in all.
part="$(printf 'long-folder-%.0s' 1 2 3)"
part="${part:0:30}"
deep="deep"
for level in $(seq 12); do deep="$deep/$part$level"; done
mkdir -p "$names/$deep"
cp examples/three-nodes.in "$names/$deep/x.in"
absolute="Z:${names//\//\\}\\${deep//\//\\}\\x.in"
[ "${#absolute}" -gt 300 ] || fail "the long path is only ${#absolute} characters"
run_in pexolin-batch "$names" "$absolute"
expect_lines "an absolute path of ${#absolute} characters" "$absolute	$seven" "status 0"
run_in pexolin-batch "$names" "\\\\?\\$absolute"
expect_lines "a path given in the \\\\?\\ form" "\\\\?\\$absolute	$seven" "status 0"
run_in pexolin-batch "$names" "\\\\?\\${absolute%x.in}y.in"
grep -q '	Runtime error 002 at ' "$here/got" && grep -qx 'status 1' "$here/got" ||
  fail "a missing \\\\?\\ path: $(cat "$here/got")"
run_in pexolin-batch "$names" "${deep//\//\\}\\x.in"
expect_lines "a relative long path" "${deep//\//\\}\\x.in	$seven" "status 0"
run_in pexolin-batch "$names" deep
expect_lines "a deep walk" "${deep//\//\\}\\x.in	$seven" "status 0"
run_in pexolin-explain "$names" "$absolute"
tail -n 2 "$here/got" | head -n 1 | grep -qF "x.in: 0 errors, 0 warnings" ||
  fail "pexolin-explain.exe on a long path: $(tail -c 300 "$here/got") $(cat "$here/got.err")"
run_in pexolin-batch "$names" --record deep
expect_lines "--record into a long folder" "${deep//\//\\}\\x.in	$seven" "status 0"
cmp -s "$names/$deep/x.out" examples/three-nodes.out ||
  fail "--record left no answer in the long folder: $(find "$names/deep" -name '*.out*' | head -3)"
[ -z "$(find "$names/deep" -name 'x.out?*')" ] || fail "--record left a temporary file"

# A reader that goes away: silent, with 74, as on Linux.
for i in $(seq 20000); do echo examples/ring.in; done >"$work/many.list"
for program in pexolin-batch pexolin-explain; do
  # Far more than a pipe holds.
  if [ "$program" = pexolin-batch ]; then set -- --files-from "$work/many.list"
  else set -- $(printf 'examples/ring.in %.0s' $(seq 300)); fi
  for attempt in first again; do
    (
      status=0
      LC_ALL=C.UTF-8 "$wine" "$build/$program.exe" "$@" 2>"$here/got.err" </dev/null || status=$?
      echo "$status" >"$here/status"
    ) | head -c 1 >/dev/null
    status="$(cat "$here/status")"
    [ "$attempt" = first ] && [ "$status" = 1 ] && [ ! -s "$here/got.err" ] || break
  done
  [ "$status" = 74 ] && [ ! -s "$here/got.err" ] ||
    fail "$program.exe into a closed pipe: status $status, $(head -c 200 "$here/got.err")"
done

# Each program carries its manifest and the project's version.
version="$(cat VERSION)"
for exe in pexolin pexolin-explain pexolin-batch; do
  texts="$(strings "$build/$exe.exe")"
  grep -q '<longPathAware[^>]*>true</longPathAware>' <<<"$texts" &&
    grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' <<<"$texts" ||
    fail "$exe.exe has no manifest for long paths and UTF-8"
  texts="$(strings -el -n 3 "$build/$exe.exe")"
  [ "$(grep -A1 -x ProductVersion <<<"$texts" | tail -n 1)" = "$version" ] ||
    fail "$exe.exe has no version resource of $version"
done

echo "windows_tests: the zip"
unzipped="$work/zip"
mkdir "$unzipped"
(cd "$unzipped" && unzip -q "$build/pexolin-$version-windows-x64.zip")
zipped="$unzipped/pexolin-$version-windows-x64"
for file in pexolin.exe pexolin-explain.exe pexolin-batch.exe LICENSE README.txt pexolin.txt \
            pexolin-explain.txt pexolin-batch.txt examples/three-nodes.in examples/three-nodes.out; do
  [ -s "$zipped/$file" ] || fail "the zip has no $file"
done
# Text for Notepad: CR LF on every line, and Windows' words for a break.
for file in README.txt pexolin.txt pexolin-explain.txt pexolin-batch.txt; do
  [ -f "$zipped/$file" ] && ! grep -q $'[^\r]$' "$zipped/$file" && ! grep -q '^$' "$zipped/$file" ||
    fail "the zip's $file has lines without CR LF"
  ! grep -q 'SIGINT' "$zipped/$file" || fail "the zip's $file speaks of SIGINT"
done
cmp -s "$zipped/LICENSE" LICENSE || fail "the zip's LICENSE is not the project's"
place examples/three-nodes.in
(cd "$here/run" && "$wine" "$unzipped/pexolin-$version-windows-x64/pexolin.exe" </dev/null) &&
  cmp -s "$here/run/pexolin.out" examples/three-nodes.out || fail "the zip's pexolin.exe gives no 7"

if [ "$failures" -gt 0 ]; then
  echo "windows_tests: $failures of $core_runs + $explain_runs + $batch_runs runs differ" >&2
  exit 1
fi
echo "windows_tests: $core_runs pexolin, $explain_runs explain and $batch_runs batch runs match" \
  "($wine_retries started again after wine failed to start them)"
}
main "$@"
