#include "explain/dot_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "explain/byte_text.h"
#include "host/shown_path.h"
#include "network/network_state.h"

namespace pexolin {
namespace {

using Pair = std::pair<int32_t, int32_t>;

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

// How each kind of pair is drawn and what the legend says of it, indexed by
// Kind in the legend's order.
struct KindRow {
  const char* style;
  const char* legend;
  // Lines drawn later lie on top: the selected ones must not vanish under
  // the rest.
  int layer;
};
constexpr std::array<KindRow, 4> kKindRows{{
    {", style=bold", "<b>bold</b>: a merge, selected because it joined two groups", 2},
    {", style=bold, color=gray40, fontcolor=gray40",
     "<font color=\"gray40\"><b>gray</b></font>: a free pair, named by no line: weight 0, "
     "charged nothing",
     2},
    {", style=bold, color=blue, fontcolor=blue",
     "<font color=\"blue\"><b>blue</b></font>: selected besides the merges, for a negative weight",
     1},
    {", style=dashed", "dashed: not selected", 0},
}};

Kind kindOf(const PairFacts& p) {
  if (p.selected == nullptr) return Kind::NotSelected;
  if (!p.selected->merged) return Kind::Negative;
  return p.selected->free ? Kind::FreeMerge : Kind::Merge;
}

const KindRow& rowOf(Kind kind) { return kKindRows[static_cast<size_t>(kind)]; }

// Named pairs in the order first named, then the selected free pairs in the
// order taken.
std::vector<PairFacts> gatherPairs(const Explanation& x) {
  std::map<uint32_t, const ChargedLine*> charges;
  for (const ChargedLine& c : x.charges) charges[c.index] = &c;
  std::vector<PairFacts> pairs;
  std::map<Pair, size_t> index;
  const auto facts = [&](int32_t a, int32_t b) -> PairFacts& {
    const auto [found, added] = index.try_emplace({std::min(a, b), std::max(a, b)}, pairs.size());
    if (added) pairs.push_back({found->first, {}, nullptr});
    return pairs[found->second];
  };
  for (const NamedLine& line : x.namedLines) {
    const auto charge = charges.find(line.index);
    facts(line.from, line.to)
        .lines.push_back(
            {line.place.line, line.weight, charge == charges.end() ? nullptr : charge->second});
  }
  for (const SelectedPair& p : x.selected) facts(p.from, p.to).selected = &p;
  return pairs;
}

// What the run computed of a line, its charge after `charged`: "9 - (-5) =
// 14, charged 3" or "weight 4"; nothing before the load ended.
std::string computed(const LineFacts& l, std::string_view charged) {
  if (!l.weight) return {};
  if (!l.charge) return fmt::format("weight {}", *l.weight);
  const ChargedLine& c = *l.charge;
  const std::string unselected = c.unselectedCost < 0 ? fmt::format("({})", c.unselectedCost)
                                                      : std::to_string(c.unselectedCost);
  return fmt::format("{} - {} = {}{}{}", c.selectedCost, unselected, *l.weight, charged, c.charge);
}

// A label of a pair's lines, at most `shown` of them written out.
std::string fullLabel(const PairFacts& p, size_t shown) {
  if (p.lines.empty()) return "free, weight 0";
  if (p.lines.size() == 1) {
    const std::string facts = computed(p.lines[0], "\ncharged ");
    return facts.empty() ? fmt::format("line {}", p.lines[0].fileLine) : facts;
  }
  std::string out;
  for (const LineFacts& l : std::span(p.lines).first(std::min(shown, p.lines.size()))) {
    const std::string facts = computed(l, ", charged ");
    out += fmt::format("line {}{}{}\n", l.fileLine, facts.empty() ? "" : ": ", facts);
  }
  if (p.lines.size() > shown) {
    out += fmt::format("and {} more lines", p.lines.size() - shown);
    if (std::all_of(p.lines.begin(), p.lines.end(),
                    [](const LineFacts& l) { return l.charge != nullptr; })) {
      int64_t charge = 0;
      for (const LineFacts& l : std::span(p.lines).subspan(shown)) charge += l.charge->charge;
      out += fmt::format(", charged {} together", charge);
    }
    out += '\n';
  }
  out.pop_back();
  return out;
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
// Counts the trees into `trees`.
std::vector<Drawn> asTrees(const std::vector<const PairFacts*>& merges, size_t& trees) {
  std::map<int32_t, std::vector<std::pair<int32_t, size_t>>> next;
  for (size_t i = 0; i < merges.size(); ++i) {
    const auto [a, b] = merges[i]->nodes;
    next[a].emplace_back(b, i);
    next[b].emplace_back(a, i);
  }
  std::vector<Drawn> drawn;
  std::set<int32_t> reached;
  std::vector<char> written(merges.size());
  for (const auto& [root, unused] : next) {
    if (!reached.insert(root).second) continue;
    ++trees;
    // Breadth first: the nodes reached, each in its turn.
    std::vector<int32_t> todo{root};
    for (size_t k = 0; k < todo.size(); ++k) {
      const int32_t node = todo[k];
      for (const auto& [other, i] : next[node]) {
        if (std::exchange(written[i], 1) != 0) continue;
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
  // A label holds digits and words, for which the C escapes are DOT's.
  std::string out = fmt::format("{}=\"{}\"{}", dense ? "tooltip" : "label",
                                escapedBytes(fullLabel(p, dense ? kTooltipLines : kLabelLines)),
                                rowOf(kindOf(p)).style);
  return dense && kindOf(p) == Kind::NotSelected ? out + ", color=gray60" : out;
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
  std::string rows;
  const auto add = [&](bool shows, std::string_view row) {
    if (shows) {
      rows += fmt::format(R"(<tr><td align="left"><font point-size="11">{}</font></td></tr>)", row);
    }
  };
  for (const Kind kind : shown.kinds) {
    add(true, kind == Kind::NotSelected && x.stop
                  ? "dashed: named by an edge line read whole before the stop"
                  : rowOf(kind).legend);
  }
  const std::string text = dense ? "a tooltip" : "a label";
  add(dense && !shown.kinds.empty(),
      "too many pairs for labels: an SVG viewer shows a line's tooltip");
  add(shown.costs, text + ": selected cost - unselected cost = weight, and the line's charge");
  add(shown.weights, text + ": the weight, selected cost - unselected cost");
  add(shown.lines, "line N: the line of the file that names the pair");
  add(shown.above, "dashed box: a node above the node count, outside the network");
  add(shown.apart, "dotted frame: nodes the selection did not join to node 1");
  if (rows.empty()) return {};
  return R"(<tr><td><table border="1" cellborder="0" cellspacing="0">)" + rows +
         "</table></td></tr>";
}

std::string row(const std::string& text) { return "<tr><td>" + text + "</td></tr>"; }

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

// What a drawing of the merges alone, `trees` of them, leaves out.
std::string leftOut(const Explanation& x, const std::vector<PairFacts>& pairs,
                    const std::vector<Drawn>& drawn, size_t trees) {
  if (x.stop) {
    return fmt::format(
        "Left out: the nodes, and the {} named by the {} read whole before the stop.",
        counted(pairs.size(), "pair", "pairs"),
        counted(x.namedLines.size(), "edge line", "edge lines"));
  }
  const auto ofKind = [&](Kind kind) {
    return std::count_if(pairs.begin(), pairs.end(),
                         [&](const PairFacts& p) { return kindOf(p) == kind; });
  };
  const std::string merges = counted(drawn.size(), "merge", "merges");
  return fmt::format(
      "{}<br/>Left out: {} selected besides the merges, {} not selected.",
      drawn.empty() ? "Drawn: no merge, there was none."
      : trees == 1
          ? fmt::format("Drawn: the {}, as a tree from node {}.", merges, drawn[0].a)
          : fmt::format("Drawn: the {}, as {} trees, each from its lowest node.", merges, trees),
      counted(ofKind(Kind::Negative), "negative pair", "negative pairs"),
      counted(ofKind(Kind::NotSelected), "pair", "pairs"));
}

}  // namespace

std::string dotReport(const Explanation& x, DotPairs choice) {
  const std::vector<PairFacts> pairs = gatherPairs(x);
  const bool whole = pairs.size() <= kReadablePairs || choice == DotPairs::All;
  // Beyond a readable size dot's own layout takes hours over every pair, a
  // force-directed one seconds.
  const bool dense = whole && pairs.size() > kReadablePairs;

  std::vector<Drawn> drawn;
  size_t trees = 0;
  if (whole) {
    for (const PairFacts& p : pairs) drawn.push_back({&p, p.nodes.first, p.nodes.second, true});
    if (dense) {
      std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return rowOf(kindOf(*a.pair)).layer < rowOf(kindOf(*b.pair)).layer;
      });
    }
  } else {
    std::vector<const PairFacts*> merges;
    for (const PairFacts& p : pairs) {
      if (p.selected != nullptr && p.selected->merged) merges.push_back(&p);
    }
    drawn = asTrees(merges, trees);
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
  if (!whole) {
    label +=
        row(leftOut(x, pairs, drawn, trees) + "<br/>pexolin-explain --dot=all draws every pair.");
  }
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
