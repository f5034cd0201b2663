# Writes one input of a shape the per-file cost is measured on, with CR LF
# line ends, to standard output:
#   awk -v kind=distinct|few-weights|small|few-nodes -v seed=N -f shape_input.awk
# distinct:    every pair of 100 nodes named, 5000 lines, random costs
# few-weights: every pair with a weight in -2..2, then 50 self-loops
# small:       100 nodes, 100 lines (50 self-loops, 50 pairs); 4900 free pairs
# few-nodes:   6 nodes, every pair named, random costs
# The generator is a Park-Miller sequence from `seed`, not awk's rand(), so
# every awk writes the same bytes.
function next_random() {
  # 48271 * (2^31 - 2) < 2^53: exact in awk's doubles.
  state = (state * 48271) % 2147483647
  return state
}
function pick(lo, hi) { return lo + next_random() % (hi - lo + 1) }
function cost() { return pick(-32768, 32767) }
function line(a, b, selected, unselected) {
  printf "%d %d %d %d\r\n", a, b, selected, unselected
}
BEGIN {
  state = (seed + 0) % 2147483646 + 1
  if (kind == "distinct") {
    printf "100 5000\r\n"
    for (i = 1; i <= 100; ++i)
      for (j = i + 1; j <= 100; ++j) line(i, j, cost(), cost())
    for (k = 1; k <= 50; ++k) line(pick(1, 100), pick(1, 100), cost(), cost())
  } else if (kind == "few-weights") {
    printf "100 5000\r\n"
    for (i = 1; i <= 100; ++i)
      for (j = i + 1; j <= 100; ++j) {
        c = pick(-1000, 1000)
        line(i, j, c + pick(-2, 2), c)
      }
    for (k = 1; k <= 50; ++k) line(k, k, pick(-2, 2), 0)
  } else if (kind == "small") {
    printf "100 100\r\n"
    for (k = 1; k <= 50; ++k) line(k, k, cost(), cost())
    for (k = 1; k <= 50; ++k) line(k, k + 50, cost(), cost())
  } else if (kind == "few-nodes") {
    printf "6 15\r\n"
    for (i = 1; i <= 6; ++i)
      for (j = i + 1; j <= 6; ++j) line(i, j, cost(), cost())
  } else {
    print "unknown kind: " kind > "/dev/stderr"
    exit 1
  }
}
