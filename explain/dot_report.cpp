#include "explain/dot_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "explain/byte_text.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

using Pair = std::pair<int32_t, int32_t>;

Pair pairOf(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }

// `text` as a DOT string, quotes included.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : utf8FromBytes(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string dotReport(const Explanation& x) {
  const std::string title = x.stop ? fmt::format("{}: {}", x.path, x.stop->message)
                                   : fmt::format("{}: answer {}", x.path, x.answer());
  std::string out = fmt::format(
      "graph pexolin {{\n  label={};\n  labelloc=t;\n  node [shape=circle];\n", quoted(title));
  const uint32_t nodes = x.nodeCount ? std::min<uint32_t>(*x.nodeCount, kMaxNodes) : 0;
  for (uint32_t n = 1; n <= nodes; ++n) out += fmt::format("  {};\n", n);

  // Named pairs in the order first named, each with its lines' weights.
  std::vector<Pair> order;
  std::map<Pair, std::vector<std::string>> weights;
  std::set<int32_t> above;
  for (const NamedLine& line : x.namedLines) {
    const Pair pair = pairOf(line.from, line.to);
    if (!weights.contains(pair)) order.push_back(pair);
    weights[pair].push_back(line.weight ? std::to_string(*line.weight) : "?");
    for (const int32_t node : {line.from, line.to}) {
      if (static_cast<uint32_t>(node) > nodes) above.insert(node);
    }
  }
  if (!above.empty()) {
    out +=
        "  subgraph cluster_above {\n    label=\"above the node count\";\n"
        "    style=dashed;\n    node [shape=box, style=dashed];\n";
    for (const int32_t node : above) out += fmt::format("    {};\n", node);
    out += "  }\n";
  }

  std::set<Pair> selected;
  for (const SelectedPair& p : x.selected) selected.insert(pairOf(p.from, p.to));
  for (const Pair& pair : order) {
    out += fmt::format("  {} -- {} [label={}, style={}];\n", pair.first, pair.second,
                       quoted(fmt::format("{}", fmt::join(weights[pair], ", "))),
                       selected.contains(pair) ? "bold" : "dashed");
  }
  for (const SelectedPair& p : x.selected) {
    if (!p.free) continue;
    out +=
        fmt::format("  {} -- {} [label=\"0 (free)\", style=bold, color=gray40];\n", p.from, p.to);
  }
  return out + "}\n";
}

}  // namespace pexolin
