#!/usr/bin/env bash
# Every output of pexolin, pexolin-explain and pexolin-batch, built from the
# checkout as it stands (uncommitted changes too), against the same programs
# built from a base commit: byte for byte, standard error and exit status
# too, over random files of every family, the fuzz corpora and examples/.
#
#   bash tools/compare_outputs.sh [BASE]      # BASE: a commit, default e1cbef8
#
# BASE is built (release preset, the three programs only) in a git worktree
# beside the checkout, ../NAME-base-COMMIT (or $BASE_TREE), which later runs
# reuse; the checkout is built into its build-release. COUNT random files
# (default 11000, a thousand of each family, which pexolin-random-inputs
# cycles through; COUNT=110000 gives ten thousand of each) from SEED
# (default 1), then the corpora and the examples, go through each form:
#
#   explain-text     pexolin-explain FILE (the report with its diagnostics)
#   explain-json     pexolin-explain --json FILE
#   explain-dot      pexolin-explain --dot FILE
#   explain-dot-all  pexolin-explain --dot=all FILE
#   pexolin          pexolin in a folder of its own with FILE as 8-pexo~1.in:
#                    its stop line, status and pexolin.out (and no other file)
#   batch            pexolin-batch over the list of them all, line by line
#   batch-warnings   pexolin-batch --warnings over the same list
#   explain-stop     pexolin-explain --stop for every stop message the files
#                    gave, in both of its forms
#   usage            help, version and usage errors of both companions
#
# It prints, per form, how many files (or messages, or command lines) were
# compared and how many differ, and the first differing paths; all of them
# are in $WORK/mismatches. Exits 1 when anything differs. PARALLEL (default
# 4) programs run at once; JOBS (default 4) for the builds; scratch
# files go to $WORK (default: a new temporary folder, removed when all
# agree). Needs git, cmake, a C++ compiler and what the build needs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:-e1cbef8}"
count="${COUNT:-11000}"
seed="${SEED:-1}"
parallel="${PARALLEL:-4}"
jobs="${JOBS:-4}"
if [ $# -gt 1 ]; then
  echo "usage: bash tools/compare_outputs.sh [BASE]   (a commit; default e1cbef8)" >&2
  exit 64
fi
die() {
  echo "compare_outputs: $*" >&2
  exit 2
}

commit="$(git -C "$root" rev-parse --verify --quiet "$base^{commit}")" ||
  die "no commit $base"
tree="${BASE_TREE:-$(dirname "$root")/$(basename "$root")-base-${commit:0:7}}"
work_given="${WORK:-}"
work="${WORK:-$(mktemp -d /tmp/pexolin-compare-XXXXXX)}"
mkdir -p "$work" && work="$(cd "$work" && pwd)" || die "cannot make $work"
rm -f "$work/results" "$work/mismatches"

# The base in a worktree of its own, detached at the commit; the checkout
# itself as it stands. Only a failure speaks.
if [ ! -e "$tree/.git" ]; then
  git -C "$root" worktree add --quiet --detach "$tree" "$commit" || die "cannot add $tree"
elif [ "$(git -C "$tree" rev-parse HEAD)" != "$commit" ]; then
  git -C "$tree" checkout --quiet --detach "$commit" || die "cannot check out $commit in $tree"
fi
build() {  # folder, extra configure options...
  local src="$1"
  shift
  (cd "$src" && cmake --preset release "$@" > "$work/configure.log" 2>&1 &&
     cmake --build build-release -j "$jobs" --target "${targets[@]}" > "$work/build.log" 2>&1) ||
    { cat "$work/configure.log" "$work/build.log" >&2; die "cannot build $src"; }
}
targets=(pexolin pexolin-explain pexolin-batch)
build "$tree" -DPEXOLIN_TESTS=OFF
targets+=(pexolin-random-inputs)
build "$root"
export base_bin="$tree/build-release" head_bin="$root/build-release"

# The files, in one list: the random ones (a missing one and a folder among
# them), then the corpora and the examples.
mkdir -p "$work/random"
if [ "$(cat "$work/random.made" 2>/dev/null)" != "$count $seed" ]; then
  rm -rf "$work/random" && mkdir -p "$work/random"
  "$head_bin/pexolin-random-inputs" "$work/random" "$count" "$seed" > "$work/random.list" ||
    die "cannot write the random files"
  echo "$count $seed" > "$work/random.made"
fi
{
  cat "$work/random.list"
  find "$root/fuzz/corpus" "$root/examples" -type f | LC_ALL=C sort
} > "$work/list"
files="$(wc -l < "$work/list")"
echo "base: $commit ($tree)"
echo "head: the checkout at $(git -C "$root" rev-parse --short HEAD)$(
  git -C "$root" diff --quiet HEAD -- && echo || echo ', with changes')"
echo "$files files: $count random (seed $seed), the fuzz corpora and examples/"

# Runs "$@" of both sides (BIN in the arguments stands for the side's
# folder of binaries), in the current folder, into $t/SIDE.{out,err,status};
# true when the two agree in every byte and the status.
agree() {
  local side bin
  for side in a b; do
    if [ "$side" = a ]; then bin="$base_bin"; else bin="$head_bin"; fi
    "${@/#BIN/$bin}" < /dev/null > "$t/$side.out" 2> "$t/$side.err"
    echo $? > "$t/$side.status"
  done
  cmp -s "$t/a.status" "$t/b.status" && cmp -s "$t/a.out" "$t/b.out" && cmp -s "$t/a.err" "$t/b.err"
}
# Every form of the files given, both sides, each output into a folder of
# the side's (SIDE/INDEX.FORM.out, .err with the status last, and pexolin's
# .result), then one diff of the two folders; one line per file and form:
# FORM ok, or FORM bad PATH. Few processes but the programs' own: the time
# goes into the runs compared.
compare_files() {
  local t side bin i o form line name file
  local -a given=("$@") names
  local -A bad=()
  shopt -s nullglob
  t="$(mktemp -d "$work/worker.XXXXXX")"
  mkdir "$t/a" "$t/b" "$t/run"
  for side in a b; do
    if [ "$side" = a ]; then bin="$base_bin"; else bin="$head_bin"; fi
    for i in "${!given[@]}"; do
      file="${given[i]}"
      o="$t/$side/$i"
      for form in text json dot dot-all; do
        case "$form" in
          text) "$bin/pexolin-explain" "$file" ;;
          json) "$bin/pexolin-explain" --json "$file" ;;
          dot) "$bin/pexolin-explain" --dot "$file" ;;
          dot-all) "$bin/pexolin-explain" --dot=all "$file" ;;
        esac < /dev/null > "$o.explain-$form.out" 2> "$o.explain-$form.err"
        echo "status $?" >> "$o.explain-$form.err"
      done
      # pexolin in a folder of its own, the file (or folder, or nothing)
      # as its input: its stop line, status, pexolin.out and the names
      # it leaves.
      if [ -e "$file" ]; then cp -R "$file" "$t/run/8-pexo~1.in"; fi
      (cd "$t/run" && exec "$bin/pexolin" < /dev/null > "$o.pexolin.out" 2> "$o.pexolin.err")
      echo "status $?" >> "$o.pexolin.err"
      names=("$t/run"/* "$t/run"/.[!.]*)
      echo "left ${names[*]#"$t/run/"}" >> "$o.pexolin.err"
      if [ -f "$t/run/pexolin.out" ]; then mv "$t/run/pexolin.out" "$o.pexolin.result"; fi
      rm -rf "$t/run" && mkdir "$t/run"
    done
  done
  while IFS= read -r line; do
    if [[ "$line" == "Only in "* ]]; then name="${line##*: }"; else name="${line#Files "$t"/a/}"; fi
    name="${name%% *}"
    bad["${name%.*}"]=1
  done < <(diff -rq "$t/a" "$t/b")
  for i in "${!given[@]}"; do
    for form in explain-text explain-json explain-dot explain-dot-all pexolin; do
      if [ -n "${bad["$i.$form"]:-}" ]; then echo "$form bad ${given[i]}"; else echo "$form ok"; fi
    done
  done
  rm -rf "$t"
}
export work
export -f compare_files

start=$EPOCHREALTIME
tr '\n' '\0' < "$work/list" |
  xargs -0 -n 50 -P "$parallel" bash -c 'compare_files "$@"' compare_files >> "$work/results"

# The batch over the whole list, a line per file; a differing status counts
# as one more mismatch.
t="$work"
for form in batch batch-warnings; do
  options=(--jobs "$parallel" --files-from "$work/list")
  [ "$form" = batch-warnings ] && options+=(--warnings)
  agree BIN/pexolin-batch "${options[@]}"
  cp "$t/a.out" "$work/$form.base"
  paste -d $'\x01' "$t/a.out" "$t/b.out" | awk -F $'\x01' -v form="$form" '
    { print form, ($1 == $2 ? "ok" : "bad " $1) }' >> "$work/results"
  cmp -s "$t/a.status" "$t/b.status" && cmp -s "$t/a.err" "$t/b.err" ||
    echo "$form bad (its status or standard error)" >> "$work/results"
done

# Every stop message the files gave, as one argument and as two.
cut -f 2 "$work/batch.base" | grep '^Runtime error ' | LC_ALL=C sort -u > "$work/stops"
while IFS= read -r message; do
  read -r _ _ number _ location <<< "$message"
  for form in whole parts; do
    if [ "$form" = whole ]; then
      agree BIN/pexolin-explain --stop "$message"
    else
      agree BIN/pexolin-explain --stop "$number" "${location%.}"
    fi && echo "explain-stop ok" || echo "explain-stop bad $message ($form)"
  done
done < "$work/stops" >> "$work/results"

# Help, version and usage errors: command lines, one a line, words split at
# blanks.
while IFS= read -r line; do
  read -r -a words <<< "$line"
  agree "${words[@]}" && echo "usage ok" || echo "usage bad $line"
done >> "$work/results" << EOF
BIN/pexolin-explain --help
BIN/pexolin-explain -h
BIN/pexolin-explain --version
BIN/pexolin-explain --json --dot $root/examples/ring.in
BIN/pexolin-explain --dot=none $root/examples/ring.in
BIN/pexolin-explain --bogus
BIN/pexolin-explain $root/examples/ring.in $root/examples/negative.in
BIN/pexolin-explain --stop
BIN/pexolin-explain --stop 201
BIN/pexolin-explain --stop 0 0001:0001
BIN/pexolin-explain --stop 256 0001:0001
BIN/pexolin-explain --stop 201 FFFF:FFFF
BIN/pexolin-explain --stop --json 201 0001:000C
BIN/pexolin-batch --help
BIN/pexolin-batch --version
BIN/pexolin-batch
BIN/pexolin-batch --bogus
BIN/pexolin-batch --jobs 0 $root/examples/ring.in
EOF
seconds="$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.0f", e - s }')"

# A worker that died leaves files uncompared: each is a mismatch too.
for form in explain-text explain-json explain-dot explain-dot-all pexolin batch batch-warnings; do
  done_files="$(awk -v form="$form" '$1 == form' "$work/results" | wc -l)"
  for ((k = done_files; k < files; ++k)); do echo "$form bad (a file left uncompared)"; done
done >> "$work/results"
grep ' bad' "$work/results" > "$work/mismatches"
echo
echo "| form | compared | mismatches |"
echo "| --- | ---: | ---: |"
for form in explain-text explain-json explain-dot explain-dot-all pexolin batch batch-warnings \
            explain-stop usage; do
  awk -v form="$form" '$1 == form { ++n; if ($2 != "ok") ++bad }
    END { printf "| %s | %d | %d |\n", form, n, bad }' "$work/results"
done
echo
echo "compared in $seconds s, $parallel at a time"
if [ -s "$work/mismatches" ]; then
  echo
  echo "$(wc -l < "$work/mismatches") mismatches, the first of each form (all in $work/mismatches):"
  awk 'seen[$1]++ < 3' "$work/mismatches"
  exit 1
fi
echo "all agree"
[ -n "$work_given" ] || rm -rf "$work"
exit 0
