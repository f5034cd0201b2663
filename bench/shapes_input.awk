# Writes one input of a given shape to standard output, with CR LF line ends:
#
#   awk -v nodes=100 -v lines=1000 -v loops=0 -v repeats=0 -v pairs=any \
#       -v weights=distinct -v order=random -v seed=1 -f shapes_input.awk
#
# nodes    the node count of the header, 1..100 (default 100)
# lines    the edge lines (default 0): `lines - loops - repeats` distinct pairs,
#          then `loops` self-loops (k, k) and `repeats` lines that name again a
#          pair already named
# pairs    any:   the distinct pairs are drawn from every pair of 1..nodes
#          node1: only from the pairs (1, k)
# weights  distinct: every line's weight (selected - unselected cost) differs
#          few:      every weight is in -2..2
#          Costs are random over the whole 16-bit range that keeps the weight.
# order    random:     the lines shuffled, each pair named either way round
#          pairs:      sorted by pair (smaller node first), self-loops included
#          ascending:  sorted by weight, lowest first
#          descending: sorted by weight, highest first
#
# Every self-loop and every repeated line takes an edge slot without sparing a
# free pair, so a shape whose lines and free pairs together need more than the
# 5000 slots is refused: such a file would stop instead of being solved.
# The generator is a Park-Miller sequence from `seed`, not awk's rand(), so
# every awk writes the same bytes.
function next_random() {
  # 48271 * (2^31 - 2) < 2^53: exact in awk's doubles.
  state = (state * 48271) % 2147483647
  return state
}
function pick(lo, hi) { return lo + next_random() % (hi - lo + 1) }
function refuse(why) {
  print "shapes_input.awk: " why > "/dev/stderr"
  exit 1
}
# Fisher-Yates over slots 1..n of `a` (the first `count` places only).
function shuffle(a, n, count,   i, j, t) {
  for (i = 1; i <= count && i < n; ++i) {
    j = pick(i, n)
    t = a[i]; a[i] = a[j]; a[j] = t
  }
}
# Fills `perm` with the records 1..n in ascending order of key[]: a stable
# counting sort, as keys are small whole numbers.
function sort_by(key, n,   i, k, lo, hi, count, next_place, place) {
  lo = key[1]; hi = key[1]
  for (i = 1; i <= n; ++i) {
    if (key[i] < lo) lo = key[i]
    if (key[i] > hi) hi = key[i]
    ++count[key[i]]
  }
  place = 0
  for (k = lo; k <= hi; ++k)
    if (k in count) { next_place[k] = place; place += count[k] }
  for (i = 1; i <= n; ++i) perm[++next_place[key[i]]] = i
}
BEGIN {
  state = (seed + 0) % 2147483646 + 1
  if (nodes == "") nodes = 100
  if (pairs == "") pairs = "any"
  if (weights == "") weights = "distinct"
  if (order == "") order = "random"
  nodes += 0; lines += 0; loops += 0; repeats += 0
  distinct = lines - loops - repeats
  if (nodes < 1 || nodes > 100) refuse("nodes must be 1..100")
  if (distinct < 0) refuse("more self-loops and repeats than lines")
  if (repeats > 0 && distinct == 0) refuse("repeats need a distinct pair to repeat")

  # The candidate pairs, smaller node first.
  candidates = 0
  if (pairs == "any") {
    for (i = 1; i <= nodes; ++i)
      for (j = i + 1; j <= nodes; ++j) { ++candidates; ca[candidates] = i; cb[candidates] = j }
  } else if (pairs == "node1") {
    for (j = 2; j <= nodes; ++j) { ++candidates; ca[candidates] = 1; cb[candidates] = j }
  } else refuse("unknown pairs: " pairs)
  if (distinct > candidates) refuse("more distinct pairs than there are")
  all_pairs = nodes * (nodes - 1) / 2
  if (lines + all_pairs - distinct > 5000)
    refuse("lines and free pairs need " lines + all_pairs - distinct " slots, more than 5000")

  # Records 1..lines: the distinct pairs, the repeats, the self-loops.
  for (c = 1; c <= candidates; ++c) chosen[c] = c
  shuffle(chosen, candidates, distinct)
  n = 0
  for (c = 1; c <= distinct; ++c) { ++n; a[n] = ca[chosen[c]]; b[n] = cb[chosen[c]] }
  for (r = 1; r <= repeats; ++r) { c = pick(1, distinct); ++n; a[n] = a[c]; b[n] = b[c] }
  for (s = 1; s <= loops; ++s) { k = pick(1, nodes); ++n; a[n] = k; b[n] = k }

  for (i = 1; i <= n; ++i) {
    if (weights == "distinct") {
      do w = pick(-32768, 32767); while (w in used)
      used[w] = 1
    } else if (weights == "few") {
      w = pick(-2, 2)
    } else refuse("unknown weights: " weights)
    weight[i] = w
  }

  if (n > 0) {
    if (order == "random") {
      for (i = 1; i <= n; ++i) perm[i] = i
      shuffle(perm, n, n)
      for (i = 1; i <= n; ++i)
        if (pick(0, 1)) { t = a[i]; a[i] = b[i]; b[i] = t }
    } else if (order == "pairs") {
      for (i = 1; i <= n; ++i) key[i] = a[i] * 128 + b[i]
      sort_by(key, n)
    } else if (order == "ascending") {
      for (i = 1; i <= n; ++i) key[i] = weight[i]
      sort_by(key, n)
    } else if (order == "descending") {
      for (i = 1; i <= n; ++i) key[i] = -weight[i]
      sort_by(key, n)
    } else refuse("unknown order: " order)
  }

  printf "%d %d\r\n", nodes, lines
  for (p = 1; p <= n; ++p) {
    i = perm[p]
    w = weight[i]
    # An unselected cost u with u + w inside -32768..32767.
    lo = -32768; if (w < 0) lo -= w
    hi = 32767; if (w > 0) hi -= w
    u = pick(lo, hi)
    printf "%d %d %d %d\r\n", a[i], b[i], u + w, u
  }
}
