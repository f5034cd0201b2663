#include "explain/dot_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "explain/byte_text.h"
#include "host/shown_path.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

using Pair = std::pair<int32_t, int32_t>;

Pair pairOf(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }

// The most lines of one pair written out in a label, and in a tooltip,
// which nobody reads unless they point at the pair.
constexpr size_t kLabelLines = 3;
constexpr size_t kTooltipLines = 20;

// One edge line that names a pair, with what the run told of it.
struct LineFacts {
  uint32_t fileLine;
  std::optional<int32_t> weight;  // once the load ended
  const ChargedLine* charge;      // once charged, else nullptr
};

struct PairFacts {
  Pair nodes;
  std::vector<LineFacts> lines;  // none for a free pair
  const SelectedPair* selected = nullptr;
};

enum class Kind { Merge, FreeMerge, Negative, NotSelected };

Kind kindOf(const PairFacts& p) {
  if (p.selected == nullptr) return Kind::NotSelected;
  if (!p.selected->merged) return Kind::Negative;
  return p.selected->free ? Kind::FreeMerge : Kind::Merge;
}

// Named pairs in the order first named, then the selected free pairs in the
// order taken.
std::vector<PairFacts> gatherPairs(const Explanation& x) {
  std::map<uint32_t, const ChargedLine*> charges;
  for (const ChargedLine& c : x.charges) charges[c.index] = &c;
  std::vector<PairFacts> pairs;
  std::map<Pair, size_t> index;
  const auto facts = [&](Pair nodes) -> PairFacts& {
    const auto [found, added] = index.try_emplace(pairOf(nodes.first, nodes.second), pairs.size());
    if (added) pairs.push_back({found->first, {}, nullptr});
    return pairs[found->second];
  };
  for (const NamedLine& line : x.namedLines) {
    const auto charge = charges.find(line.index);
    facts({line.from, line.to})
        .lines.push_back(
            {line.place.line, line.weight, charge == charges.end() ? nullptr : charge->second});
  }
  for (const SelectedPair& p : x.selected) facts({p.from, p.to}).selected = &p;
  return pairs;
}

// "9 - 5 = 4": the two costs and the weight the run computed of them.
std::string costs(const ChargedLine& c, int32_t weight) {
  const std::string unselected = c.unselectedCost < 0 ? fmt::format("({})", c.unselectedCost)
                                                      : std::to_string(c.unselectedCost);
  return fmt::format("{} - {} = {}", c.selectedCost, unselected, weight);
}

// A label of a pair's lines, at most `shown` of them written out.
std::string fullLabel(const PairFacts& p, size_t shown) {
  if (p.lines.empty()) return "free, weight 0";
  if (p.lines.size() == 1) {
    const LineFacts& l = p.lines[0];
    if (l.charge && l.weight) {
      return costs(*l.charge, *l.weight) + "\ncharged " + std::to_string(l.charge->charge);
    }
    if (l.weight) return fmt::format("weight {}", *l.weight);
    return fmt::format("line {}", l.fileLine);
  }
  std::string out;
  int64_t restCharged = 0;
  bool charged = true;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const LineFacts& l = p.lines[i];
    charged = charged && l.charge != nullptr;
    if (i >= shown) {
      if (l.charge) restCharged += l.charge->charge;
      continue;
    }
    out += fmt::format("line {}", l.fileLine);
    if (l.charge && l.weight) {
      out += fmt::format(": {}, charged {}", costs(*l.charge, *l.weight), l.charge->charge);
    } else if (l.weight) {
      out += fmt::format(": weight {}", *l.weight);
    }
    out += '\n';
  }
  if (p.lines.size() > shown) {
    out += fmt::format("and {} more lines", p.lines.size() - shown);
    if (charged) out += fmt::format(", charged {} together", restCharged);
    out += '\n';
  }
  out.pop_back();
  return out;
}

// `text` as a DOT string, quotes included; a line feed becomes DOT's \n.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Bytes of any kind (a path, a message) as the text of an HTML-like label:
// UTF-8, markup escaped, and control bytes, which SVG cannot hold, escaped
// as every program escapes them.
std::string html(std::string_view bytes) {
  std::string out;
  for (const char c : utf8FromBytes(bytes)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (u < 0x20 || u == 0x7F) {
      appendEscaped(out, u);
    } else {
      out += c;
    }
  }
  return out;
}

std::string counted(size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

// An edge as drawn: the pair, and its ends in the order written.
struct Drawn {
  const PairFacts* pair;
  int32_t a, b;
  bool inTree;  // false for an edge that closes a cycle of the drawn tree
};

// The merges as trees: from the lowest node of each group outwards, each
// edge written parent first, so that dot ranks every tree from its root.
std::vector<Drawn> asTrees(const std::vector<const PairFacts*>& merges) {
  std::map<int32_t, std::vector<std::pair<int32_t, size_t>>> next;
  for (size_t i = 0; i < merges.size(); ++i) {
    const auto [a, b] = merges[i]->nodes;
    next[a].emplace_back(b, i);
    next[b].emplace_back(a, i);
  }
  std::vector<Drawn> drawn;
  std::set<int32_t> reached;
  std::vector<bool> written(merges.size());
  for (const auto& [root, unused] : next) {
    if (!reached.insert(root).second) continue;
    std::deque<int32_t> todo{root};
    while (!todo.empty()) {
      const int32_t node = todo.front();
      todo.pop_front();
      for (const auto& [other, i] : next[node]) {
        if (written[i]) continue;
        written[i] = true;
        const bool first = reached.insert(other).second;
        if (first) todo.push_back(other);
        drawn.push_back({merges[i], node, other, first});
      }
    }
  }
  return drawn;
}

// A dense drawing has no room for labels: they would cover each other and
// the lines, and placing them takes Graphviz minutes. There the facts are
// the tooltip that an SVG viewer shows for the line pointed at.
std::string edgeAttributes(const PairFacts& p, bool dense) {
  std::string out = dense ? "tooltip=" + quoted(fullLabel(p, kTooltipLines))
                          : "label=" + quoted(fullLabel(p, kLabelLines));
  switch (kindOf(p)) {
    case Kind::Merge:
      return out + ", style=bold";
    case Kind::FreeMerge:
      return out + ", style=bold, color=gray40, fontcolor=gray40";
    case Kind::Negative:
      return out + ", style=bold, color=blue, fontcolor=blue";
    case Kind::NotSelected:
      break;
  }
  return out + (dense ? ", style=dashed, color=gray60" : ", style=dashed");
}

// What the drawing shows, for its label and legend.
struct Shown {
  std::set<Kind> kinds;
  bool costs = false, weights = false, lines = false;
  bool above = false, apart = false;
};

void note(const PairFacts& p, Shown& shown) {
  shown.kinds.insert(kindOf(p));
  for (const LineFacts& l : p.lines) {
    shown.costs = shown.costs || (l.charge && l.weight);
    shown.weights = shown.weights || (l.weight && !l.charge);
    shown.lines = shown.lines || p.lines.size() > 1 || !l.weight;
  }
}

std::string legend(const Explanation& x, const Shown& shown, bool dense) {
  std::vector<std::string> rows;
  if (shown.kinds.contains(Kind::Merge)) {
    rows.emplace_back("<b>bold</b>: a merge, selected because it joined two groups");
  }
  if (shown.kinds.contains(Kind::FreeMerge)) {
    rows.emplace_back(
        "<font color=\"gray40\"><b>gray</b></font>: a free pair, named by no line: weight 0, "
        "charged nothing");
  }
  if (shown.kinds.contains(Kind::Negative)) {
    rows.emplace_back(
        "<font color=\"blue\"><b>blue</b></font>: selected besides the merges, for a negative "
        "weight");
  }
  if (shown.kinds.contains(Kind::NotSelected)) {
    rows.emplace_back(x.stop ? "dashed: named by an edge line read whole before the stop"
                             : "dashed: not selected");
  }
  const std::string text = dense ? "a tooltip" : "a label";
  if (dense && !shown.kinds.empty()) {
    rows.emplace_back("too many pairs for labels: an SVG viewer shows a line's tooltip");
  }
  if (shown.costs) {
    rows.push_back(text + ": selected cost - unselected cost = weight, and the line's charge");
  }
  if (shown.weights) rows.push_back(text + ": the weight, selected cost - unselected cost");
  if (shown.lines) rows.emplace_back("line N: the line of the file that names the pair");
  if (shown.above) {
    rows.emplace_back("dashed box: a node above the node count, outside the network");
  }
  if (shown.apart) {
    rows.emplace_back("dotted frame: nodes the selection did not join to node 1");
  }
  if (rows.empty()) return {};
  std::string out = R"(<tr><td><table border="1" cellborder="0" cellspacing="0">)";
  for (const std::string& row : rows) {
    out += R"(<tr><td align="left"><font point-size="11">)" + row + "</font></td></tr>";
  }
  return out + "</table></td></tr>";
}

std::string row(const std::string& text) { return "<tr><td>" + text + "</td></tr>"; }

// Lines drawn later lie on top: the selected ones must not vanish under the
// rest.
int layer(Kind kind) {
  switch (kind) {
    case Kind::NotSelected:
      return 0;
    case Kind::Negative:
      return 1;
    case Kind::Merge:
    case Kind::FreeMerge:
      break;
  }
  return 2;
}

// The nodes: node 1's group plain, the groups the selection left apart and
// the nodes above the node count each in a frame of their own.
std::string nodePart(const Explanation& x, const std::vector<PairFacts>& pairs, Shown& shown) {
  const uint32_t nodes = x.nodeCount ? std::min<uint32_t>(*x.nodeCount, kMaxNodes) : 0;
  std::set<int32_t> above;
  for (const PairFacts& p : pairs) {
    for (const int32_t node : {p.nodes.first, p.nodes.second}) {
      if (node < 1 || static_cast<uint32_t>(node) > nodes) above.insert(node);
    }
  }
  std::set<uint32_t> apart;
  for (size_t g = 1; g < x.groups.size(); ++g) apart.insert(x.groups[g].begin(), x.groups[g].end());
  shown.above = !above.empty();
  shown.apart = !apart.empty();

  std::string out;
  for (uint32_t n = 1; n <= nodes; ++n) {
    if (!apart.contains(n)) out += fmt::format("  {};\n", n);
  }
  for (size_t g = 1; g < x.groups.size(); ++g) {
    out += fmt::format(
        "  subgraph cluster_apart_{} {{\n    label=\"left apart\";\n    style=dotted;\n", g);
    for (const uint32_t node : x.groups[g]) out += fmt::format("    {};\n", node);
    out += "  }\n";
  }
  if (!above.empty()) {
    out +=
        "  subgraph cluster_above {\n    label=\"above the node count\";\n"
        "    style=dashed;\n    node [shape=box, style=dashed];\n";
    for (const int32_t node : above) out += fmt::format("    {};\n", node);
    out += "  }\n";
  }
  return out;
}

// What a drawing of the merges alone leaves out.
std::string leftOut(const Explanation& x, const std::vector<PairFacts>& pairs,
                    const std::vector<Drawn>& drawn) {
  std::string out;
  if (x.stop) {
    out = fmt::format("Left out: the nodes, and the {} named by the {} read whole before the stop.",
                      counted(pairs.size(), "pair", "pairs"),
                      counted(x.namedLines.size(), "edge line", "edge lines"));
  } else {
    size_t negative = 0, unselected = 0;
    for (const PairFacts& p : pairs) {
      negative += kindOf(p) == Kind::Negative;
      unselected += kindOf(p) == Kind::NotSelected;
    }
    std::set<int32_t> reached;
    size_t trees = 0;
    for (const Drawn& d : drawn) {
      reached.insert({d.a, d.b});
      trees += d.inTree;
    }
    trees = reached.size() - trees;
    out = drawn.empty() ? "Drawn: no merge, there was none."
          : trees == 1  ? fmt::format("Drawn: the {}, as a tree from node {}.",
                                      counted(drawn.size(), "merge", "merges"), drawn[0].a)
                        : fmt::format("Drawn: the {}, as {} trees, each from its lowest node.",
                                      counted(drawn.size(), "merge", "merges"), trees);
    out += fmt::format("<br/>Left out: {} selected besides the merges, {} not selected.",
                       counted(negative, "negative pair", "negative pairs"),
                       counted(unselected, "pair", "pairs"));
  }
  return out + "<br/>pexolin-explain --dot=all draws every pair.";
}

}  // namespace

std::string dotReport(const Explanation& x, DotPairs choice) {
  const std::vector<PairFacts> pairs = gatherPairs(x);
  const bool whole = pairs.size() <= kReadablePairs || choice == DotPairs::All;
  // Beyond a readable size dot's own layout takes hours over every pair, a
  // force-directed one seconds.
  const bool dense = whole && pairs.size() > kReadablePairs;

  std::vector<Drawn> drawn;
  if (whole) {
    for (const PairFacts& p : pairs) drawn.push_back({&p, p.nodes.first, p.nodes.second, true});
    if (dense) {
      std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return layer(kindOf(*a.pair)) < layer(kindOf(*b.pair));
      });
    }
  } else {
    std::vector<const PairFacts*> merges;
    for (const PairFacts& p : pairs) {
      if (p.selected != nullptr && p.selected->merged) merges.push_back(&p);
    }
    drawn = asTrees(merges);
  }

  Shown shown;
  // Without a selection, a large network's nodes alone tell nothing.
  std::string body = x.stop && !whole ? "" : nodePart(x, pairs, shown);
  for (const Drawn& d : drawn) {
    note(*d.pair, shown);
    body += fmt::format("  {} -- {} [{}{}];\n", d.a, d.b, edgeAttributes(*d.pair, dense),
                        d.inTree ? "" : ", constraint=false");
  }

  std::string label = row(html(x.stop ? fmt::format("{}: {}", x.path, x.stop->message)
                                      : fmt::format("{}: answer {}", x.path, x.answer())));
  if (x.stop && !x.stop->words.empty()) {
    const std::string place =
        x.stop->token
            ? fmt::format("{}:{}:{}: ", x.path, x.stop->position.line, x.stop->position.column)
            : "";
    label += row("<font color=\"red\">" + html(place + x.stop->words) + "</font>");
  }
  if (!whole) label += row(leftOut(x, pairs, drawn));
  label += legend(x, shown, dense);

  std::string out =
      "graph pexolin {\n  label=<<table border=\"0\">" + label + "</table>>;\n  labelloc=t;\n";
  if (dense) {
    // Nodes over the lines, not under them.
    out += "  layout=sfdp;\n  overlap=prism;\n  splines=false;\n  outputorder=edgesfirst;\n";
    return out + "  node [shape=circle, style=filled, fillcolor=white];\n" + body + "}\n";
  }
  return out + "  node [shape=circle];\n" + body + "}\n";
}

}  // namespace pexolin
