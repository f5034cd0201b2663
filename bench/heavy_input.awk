# Writes one of the heavy inputs, every one of the 5000 edge slots in use, to
# standard output with CR LF line ends:
#   awk -v kind=descending|random|completion|ties -f heavy_input.awk
# The generator is a fixed Park-Miller sequence, not awk's rand(), so every
# awk writes the same bytes.
function next_random() {
  # 48271 * (2^31 - 2) < 2^53: exact in awk's doubles.
  seed = (seed * 48271) % 2147483647
  return seed
}
# A whole number in lo..hi.
function pick(lo, hi) { return lo + next_random() % (hi - lo + 1) }
function line(a, b, selected, unselected) {
  printf "%d %d %d %d\r\n", a, b, selected, unselected
}
BEGIN {
  seed = 20240601
  nodes = 100
  if (kind == "descending") {
    # Every pair, weights 2499 down to -2450, then 50 repeated pairs going on
    # down to -2500: all 5000 weights distinct and falling.
    print_header(nodes, 5000)
    w = 2499
    for (i = 1; i <= nodes; ++i)
      for (j = i + 1; j <= nodes; ++j) line(i, j, w--, 0)
    for (k = 1; k <= 50; ++k) line(k, k + 1, w--, 0)
  } else if (kind == "random") {
    print_header(nodes, 5000)
    for (i = 1; i <= nodes; ++i)
      for (j = i + 1; j <= nodes; ++j)
        line(i, j, pick(-32768, 32767), pick(-32768, 32767))
    for (k = 1; k <= 50; ++k)
      line(pick(1, nodes), pick(1, nodes), pick(-32768, 32767), pick(-32768, 32767))
  } else if (kind == "completion") {
    # 100 lines take 100 slots and name 50 pairs: 4900 pairs are completed.
    print_header(nodes, 100)
    for (k = 1; k <= 50; ++k) line(k, k, pick(-32768, 32767), pick(-32768, 32767))
    for (k = 1; k <= 50; ++k) line(k, k + 50, pick(-32768, 32767), pick(-32768, 32767))
  } else if (kind == "ties") {
    print_header(nodes, 5000)
    for (i = 1; i <= nodes; ++i)
      for (j = i + 1; j <= nodes; ++j) {
        c = pick(-1000, 1000)
        line(i, j, c + pick(-2, 2), c)
      }
    for (k = 1; k <= 50; ++k) line(k, k, pick(-2, 2), 0)
  } else {
    print "unknown kind: " kind > "/dev/stderr"
    exit 1
  }
}
function print_header(n, lines) { printf "%d %d\r\n", n, lines }
