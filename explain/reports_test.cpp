// The three outputs over the same facts: the JSON keys and values scripts
// rely on, the caret under the token, and the drawing's styles.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "explain/dot_report.h"
#include "explain/json_report.h"
#include "explain/text_report.h"
#include "network/input_file.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

// The input is stored under kInputFileName, while the second argument is the path that the reports
// print, hence "net.in" at the head of the expected messages. ThePathIsTextOfTheLabel stores its
// input the same way and passes another path.
Explanation explainText(const std::string& input) {
  MemoryFileSystem files;
  files.files[kInputFileName] = input;
  return explain(files, "net.in");
}

TEST(JsonReport, NormalRun) {
  const auto json = nlohmann::json::parse(jsonReport(explainText(kThreeNodes)));
  EXPECT_EQ(json["file"], "net.in");
  EXPECT_EQ(json["status"], 0);
  EXPECT_EQ(json["answer"], "7");
  EXPECT_TRUE(json["stop"].is_null());
  EXPECT_EQ(json["nodeCount"], 3);
  EXPECT_EQ(json["edgeLines"], 2);
  EXPECT_EQ(json["freePairs"], 1);
  ASSERT_EQ(json["selected"].size(), 2u);
  EXPECT_EQ(json["selected"][0],
            nlohmann::json::parse(R"({"from":2,"to":3,"weight":-3,"merged":true,"merges":1,)"
                                  R"("negative":true,"free":false})"));
  ASSERT_EQ(json["charges"].size(), 2u);
  EXPECT_EQ(json["charges"][0],
            nlohmann::json::parse(R"({"line":2,"from":1,"to":2,"selectedCost":9,)"
                                  R"("unselectedCost":5,"selected":false,"charge":5})"));
  EXPECT_TRUE(json["warnings"].empty());
  EXPECT_TRUE(json["stopCause"].is_null());
}

// stopCause names the warning said first when it explains the stop, and is
// null on an answer (even one a warning skews) and on a stop no warning explains.
TEST(JsonReport, StopCauseIsTheWarningThatExplainsTheStop) {
  const struct {
    std::string input;
    nlohmann::json cause;
  } cases[] = {
      {"3 2\n1 2 1 4\n2 3 -3 5\n", "lf-line-ends"},
      {"3 2\r\n1 2\r\n2 3 1 4\r\n", "short-line"},
      {[] {
         std::string wide;
         for (const char c : std::string("3 2\r\n1 2 1 4\r\n2 3 -3 5\r\n")) wide += {c, '\0'};
         return wide;
       }(),
       "utf-16"},
      {"3 2\r\n1 2 1 4\r\n2 3 x 5\r\n", nullptr},
      {"3 2\r\n1 2 1 4\r\n2 3 -3\r\n", nullptr},  // early-end does not explain it
      // Answers, though a warning that skews the total comes first.
      {"3 2\r\n1 2 1 4\r\n2 3 -3\r\n1 2 3 4\r\n", nullptr},
      {"3 2\r\n1 2 $a 4\r\n2 3 -3 5\r\n", nullptr},
  };
  for (const auto& c : cases) {
    const auto json = nlohmann::json::parse(jsonReport(explainText(c.input)));
    EXPECT_EQ(json["version"], 2);
    EXPECT_EQ(json["stopCause"], c.cause) << c.input;
    if (!c.cause.is_null()) {
      EXPECT_EQ(json["warnings"][0]["kind"], c.cause) << c.input;
      EXPECT_EQ(json["warnings"][0]["cause"], true) << c.input;
    }
  }
}

TEST(JsonReport, StopWithATokenThatIsNoUtf8) {
  // A lone byte 0xE9 is not valid UTF-8, and the parser throws on such text, so a report that
  // parses at all is part of what is tested. The second line ends in LF alone after a CR LF
  // header, which gives the warning checked last.
  const std::string report = jsonReport(explainText("3 1\r\n1 2 \xE9 5\n"));
  const auto json = nlohmann::json::parse(report);
  EXPECT_EQ(json["status"], 106);
  EXPECT_TRUE(json["answer"].is_null());
  const auto& stop = json["stop"];
  EXPECT_EQ(stop["number"], 106);
  EXPECT_EQ(stop["location"], "0001:000B");
  EXPECT_EQ(stop["message"], "Runtime error 106 at 0001:000B.");
  EXPECT_EQ(stop["line"], 2);
  // Columns count from 1: "1 2 " fills columns 1 to 4, so the token starts at 5.
  EXPECT_EQ(stop["column"], 5);
  EXPECT_EQ(stop["token"], "\xC3\xA9");  // the byte 0xE9 as Latin-1 é
  EXPECT_TRUE(stop["explanation"].is_string());
  EXPECT_TRUE(json["selected"].empty());
  EXPECT_EQ(json["warnings"][0]["kind"], "lf-line-ends");
}

// A hundred nodes have 4950 pairs. The 51 lines name node 1 twice and so save no free pair, and
// the table would need 4950 + 51 = 5001 slots, one more than its 5000. The sum is at fault and no
// single number, which is why line, column and token are null.
TEST(JsonReport, NoTokenAtFault) {
  const auto json = nlohmann::json::parse(jsonReport(explainText("100 51\r\n" + [] {
    std::string s;
    for (int i = 0; i < 51; ++i) s += "1 1 0 0\r\n";
    return s;
  }())));
  EXPECT_EQ(json["stop"]["location"], "0001:0011");
  EXPECT_TRUE(json["stop"]["line"].is_null());
  EXPECT_TRUE(json["stop"]["column"].is_null());
  EXPECT_TRUE(json["stop"]["token"].is_null());
}

TEST(TextReport, CaretStandsUnderTheToken) {
  const std::string text = textReport(explainText("3 1\r\n1\t2 40000 0\r\n"));
  EXPECT_EQ(text.rfind("Runtime error 201 at 0001:0009.\n", 0), 0u) << text;
  EXPECT_NE(text.find("net.in:2:5: error: The selected cost (third number) of edge line 1 must "
                      "be -32768..32767; it is 40000. The token: \"40000\".\n"
                      "  2 | 1 2 40000 0\n"
                      "    |     ^~~~~\n"),
            std::string::npos)
      << text;
}

// What a stop says, as the user reads it: the cause first where a warning
// explains it, the size of a number that is too large, the end of the file
// after its last line.
TEST(TextReport, EachStopSaysWhatIsWrong) {
  const struct {
    const char* name;
    std::string input;
    std::string starts;  // the report's beginning
    std::string says;    // found in it
    std::string never;   // not found in it
  } cases[] = {
      {"ten digits", "3 1\r\n1 2 3000000000 5\r\n", "Runtime error 106 at 0001:000B.\n",
       "the number \"3000000000\" is too large", "not a number"},
      {"a word", "3 1\r\n1 2 5x 5\r\n", "Runtime error 106 at 0001:000B.\n",
       "the token \"5x\" is not a number", "too large"},
      {"a word is no missing number", "3 1\r\n1 2 5x 5\r\n", "Runtime error 106 at 0001:000B.\n",
       "net.in:2:5: error: Reading edge line 1: the token", "no number was left"},
      {"a missing line", "3 2\r\n1 2 9 5\r\n", "net.in:2:8: warning: The file ends after line 2",
       "net.in:2:8: error: At the end of the file, after line 2, no number was left", "net.in:3:"},
      {"a line of three numbers", "3 3\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n",
       "net.in:2:1: warning: This edge line holds 3 numbers, not 4",
       "Runtime error 201 at 0001:000C.\nnet.in:4:8: error: ", "as many edge lines"},
      {"LF line ends", "3 2\n1 2 9 5\n2 3 2 5\n", "net.in:1:4: warning: 3 lines end in LF alone",
       "The warning above is why.", "net.in:4:1"},
  };
  for (const auto& c : cases) {
    const std::string text = textReport(explainText(c.input));
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.name << ":\n" << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ":\n" << text;
    EXPECT_EQ(text.find(c.never), std::string::npos) << c.name << ":\n" << text;
  }
}

// The warning that explains a stop is named, and is the first warning;
// nothing is named on an answer, even where a warning skews its total.
TEST(JsonReport, StopCauseNamesTheFirstWarning) {
  const struct {
    const char* name;
    std::string input;
    nlohmann::json cause;
  } cases[] = {
      {"LF line ends", "3 2\n1 2 9 5\n2 3 2 5\n", "lf-line-ends"},
      {"a short line", "3 3\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", "short-line"},
      {"a stop no warning explains", "3 1\r\n1 2 x 5\r\n", nullptr},
      {"an answer with a cut line", "3 2\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n", nullptr},
      {"an answer", kThreeNodes, nullptr},
  };
  for (const auto& c : cases) {
    const auto json = nlohmann::json::parse(jsonReport(explainText(c.input)));
    EXPECT_EQ(json["stopCause"], c.cause) << c.name;
    if (!c.cause.is_null()) {
      ASSERT_FALSE(json["warnings"].empty()) << c.name;
      EXPECT_EQ(json["warnings"][0]["kind"], c.cause) << c.name;
      EXPECT_EQ(json["warnings"][0]["cause"], true) << c.name;
    }
  }
}

// `count` lines that repeat the pair 1-2 on a network of 3 nodes.
std::string repeatedPairs(int count) {
  std::string text = fmt::format("3 {}\r\n", count);
  for (int i = 0; i < count; ++i) text += "1 2 1 1\r\n";
  return text;
}

// The text shows the first few warnings of a kind and counts the rest in one
// line; the JSON keeps them all, with a count per kind.
TEST(TextReport, WarningsOfOneKindAreCapped) {
  const Explanation x = explainText(repeatedPairs(25));
  const auto json = nlohmann::json::parse(jsonReport(x));
  const int all = json["warningCounts"]["repeated-pair"];
  ASSERT_GT(all, 12);
  EXPECT_EQ(std::count_if(json["warnings"].begin(), json["warnings"].end(),
                          [](const auto& w) { return w["kind"] == "repeated-pair"; }),
            all);
  const auto countIn = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const std::string capped = textReport(x, TextOptions{.warningsPerKind = 10});
  EXPECT_EQ(countIn(capped, "[repeated-pair]"), 10u) << capped;
  const std::string more = fmt::format(
      "net.in: and {} more repeated-pair warnings (--all-warnings lists them)\n", all - 10);
  EXPECT_EQ(countIn(capped, more), 1u) << capped;
  // The count comes right after the last one shown.
  EXPECT_NE(capped.find("[repeated-pair]\n" + more), std::string::npos) << capped;
  const std::string whole = textReport(x);
  EXPECT_EQ(countIn(whole, "[repeated-pair]"), static_cast<size_t>(all));
  EXPECT_EQ(whole.find("more repeated-pair"), std::string::npos);
  // Ten of a kind, or fewer, need no such line.
  const std::string ten = textReport(explainText(repeatedPairs(11)), TextOptions{10});
  EXPECT_EQ(ten.find(" more "), std::string::npos) << ten;
}

TEST(TextReport, SummaryLineCountsAsCompilersDo) {
  EXPECT_EQ(summaryLine("lf.in", 1, 3), "lf.in: 1 error, 3 warnings\n");
  EXPECT_EQ(summaryLine("3 files", 2, 1), "3 files: 2 errors, 1 warning\n");
  // Plain digits, which a script reads as one number.
  EXPECT_EQ(summaryLine("a.in", 0, 1816), "a.in: 0 errors, 1816 warnings\n");
  EXPECT_EQ(groupedNumber(1234567), "1,234,567");
  EXPECT_EQ(groupedNumber(999), "999");
  // The stop and every fault further on.
  EXPECT_EQ(errorCount(explainText("3 3\r\n1 2 x 5\r\n0 3 1 1\r\n1 2 3 4\r\n")), 2u);
  EXPECT_EQ(errorCount(explainText(kThreeNodes)), 0u);
}

// Colour marks the place, the severity and the caret, and leaves the words
// and pexolin's own stop line as they are.
TEST(TextReport, ColourAsCompilersGiveIt) {
  const Explanation x = explainText("3 1\r\n1 2 x 5\r\n");
  const std::string plain = textReport(x);
  const std::string coloured = textReport(x, TextOptions{.color = true});
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(coloured.rfind("Runtime error 106 at 0001:000B.\n\x1b[1mnet.in:2:5:\x1b[0m "
                           "\x1b[1;31merror:\x1b[0m Reading edge line 1",
                           0),
            0u)
      << coloured;
  EXPECT_NE(coloured.find("\x1b[1;32m^\x1b[0m\n"), std::string::npos) << coloured;
  std::string stripped = coloured;
  for (size_t at; (at = stripped.find('\x1b')) != std::string::npos;) {
    stripped.erase(at, stripped.find('m', at) - at + 1);
  }
  EXPECT_EQ(stripped, plain);
}

TEST(TextReport, TotalIsTheSumOfTheCharges) {
  const std::string text = textReport(explainText(kThreeNodes));
  EXPECT_EQ(text.rfind("Answer: 7\n", 0), 0u) << text;
  EXPECT_NE(text.find("Total: 5 + 2 = 7\n"), std::string::npos) << text;
}

// The edges of a drawing, "a -- b [attributes]", in the order written.
struct DotEdge {
  // The ends stay in the order in which the drawing writes them; the test of the tree of merges
  // takes the first as the parent.
  int a, b;
  std::string attributes;
};

std::vector<DotEdge> edgesOf(const std::string& dot) {
  std::vector<DotEdge> edges;
  std::istringstream lines(dot);
  for (std::string line; std::getline(lines, line);) {
    DotEdge e{};
    int end = 0;
    // The %n stores the offset behind the bracket and is not counted in the result of sscanf,
    // hence 2. It is reached only if " -- " and the bracket matched, so end stays 0 for a line
    // that breaks off earlier. Node lines, label rows and braces fail one of the three conditions
    // and are skipped.
    if (std::sscanf(line.c_str(), "  %d -- %d [%n", &e.a, &e.b, &end) == 2 && end > 0 &&
        line.ends_with("];")) {
      // Cuts off the closing "];". For "  1 -- 2 [style=bold];" end is 10 and the size 22, which
      // leaves the 10 characters "style=bold".
      e.attributes = line.substr(end, line.size() - end - 2);
      edges.push_back(e);
    }
  }
  return edges;
}

// Turns the edges back into plain text, without indentation and semicolon, so that a failed
// comparison prints them readably.
std::vector<std::string> edgeLines(const std::string& dot) {
  std::vector<std::string> lines;
  for (const DotEdge& e : edgesOf(dot)) {
    lines.push_back(fmt::format("{} -- {} [{}]", e.a, e.b, e.attributes));
  }
  return lines;
}

// The graph's label, where the title, the counts and the legend are.
std::string graphLabel(const std::string& dot) {
  // Both searches take the first match in the whole text, so the graph's label has to come before
  // any other label of this form. Without one the result is empty, and a search for a legend row
  // then finds nothing.
  const size_t from = dot.find("label=<"), to = dot.find(">;\n");
  return from == std::string::npos || to == std::string::npos ? "" : dot.substr(from, to - from);
}

// "n m" and n * (n - 1) / 2 edge lines, one for every pair, with costs that
// vary enough to give merges, negative pairs besides and pairs left out.
std::string fullNetwork(int nodes) {
  std::string text = fmt::format("{} {}\r\n", nodes, nodes * (nodes - 1) / 2);
  for (int i = 1; i <= nodes; ++i) {
    for (int j = i + 1; j <= nodes; ++j) {
      // The higher node is written first, so the reports also have to cope with reversed pairs.
      // The costs lie within -20..20 and -18..18; for i = 1 and j = 2 the line is "2 1 -7 9", a
      // weight of -16.
      text += fmt::format("{} {} {} {}\r\n", j, i, (i * 7 + j * 3) % 41 - 20,
                          (i * 5 + j * 11) % 37 - 18);
    }
  }
  return text;
}

TEST(DotReport, EachPairWithItsStyleCostsAndCharges) {
  // In the triangle of weights -5, two pairs merge and 1-3 joins nodes already together, yet it is
  // selected for its negative weight and drawn blue. Where lines repeat the pair 1-2, each one is
  // charged its selected cost, also the one written "2 1": 1, 2 and 3 are written out, and 4 + 5
  // make the 9 of the other two.
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> edges;
  } cases[] = {
      {"a line left out, a merge of negative weight, a free merge",
       kThreeNodes,
       {R"(1 -- 2 [label="9 - 5 = 4\ncharged 5", style=dashed])",
        R"(2 -- 3 [label="2 - 5 = -3\ncharged 2", style=bold])",
        R"(1 -- 3 [label="free, weight 0", style=bold, color=gray40, fontcolor=gray40])"}},
      {"a negative pair selected besides the merges",
       "3 3\r\n1 2 -5 0\r\n2 3 -5 0\r\n1 3 -5 0\r\n",
       {R"(1 -- 2 [label="-5 - 0 = -5\ncharged -5", style=bold])",
        R"(2 -- 3 [label="-5 - 0 = -5\ncharged -5", style=bold])",
        R"(1 -- 3 [label="-5 - 0 = -5\ncharged -5", style=bold, color=blue, fontcolor=blue])"}},
      {"lines repeating a pair, in either order, three of them written out",
       "2 5\r\n1 2 1 0\r\n2 1 2 0\r\n1 2 3 0\r\n1 2 4 -7\r\n1 2 5 0\r\n",
       {R"(1 -- 2 [label="line 2: 1 - 0 = 1, charged 1\nline 3: 2 - 0 = 2, charged 2\n)"
        R"(line 4: 3 - 0 = 3, charged 3\nand 2 more lines, charged 9 together", style=bold])"}},
      {"no node: weights, nothing charged",
       "0 2\r\n1 2 3 4\r\n2 3 -5 1\r\n",
       {R"(1 -- 2 [label="weight -1", style=dashed])",
        R"(2 -- 3 [label="weight -6", style=dashed])"}},
      {"a stop: the lines read whole before it",
       "4 3\r\n1 2 3 4\r\n2 3 5 1\r\n0 2 1 1\r\n",
       {R"(1 -- 2 [label="line 2", style=dashed])", R"(2 -- 3 [label="line 3", style=dashed])"}},
      {"a node above the count merging twice",
       "3 2\r\n4 1 0 0\r\n4 1 0 0\r\n",
       {R"(1 -- 4 [label="line 2: 0 - 0 = 0, charged 0\nline 3: 0 - 0 = 0, charged 0", style=bold])"}},
  };
  for (const auto& c : cases) {
    const std::string dot = dotReport(explainText(c.input));
    // The whole lists are compared, so an edge too many or one out of order fails as well as a
    // wrong style.
    EXPECT_EQ(edgeLines(dot), c.edges) << c.name << "\n" << dot;
    // None of the inputs holds a question mark, so one in the drawing could only come from the
    // report itself.
    EXPECT_EQ(dot.find('?'), std::string::npos) << c.name << "\n" << dot;
  }
}

TEST(DotReport, TheLineAtFaultUnderTheStop) {
  const std::string label =
      graphLabel(dotReport(explainText("4 3\r\n1 2 3 4\r\n2 3 5 1\r\n0 2 1 1\r\n")));
  EXPECT_NE(label.find("net.in: Runtime error 201 at 0001:000C."), std::string::npos) << label;
  EXPECT_NE(label.find("<font color=\"red\">net.in:4:1: The first node of edge line 3"),
            std::string::npos)
      << label;
}

TEST(DotReport, GroupsLeftApartAndNodesAboveTheCountAreFramed) {
  // Both lines merge node 4 with node 1, so nodes 2 and 3 stay alone and get a frame each. Node 1
  // is drawn plainly, and node 4 is above the count of 3 and gets the dashed box.
  const std::string dot = dotReport(explainText("3 2\r\n4 1 0 0\r\n4 1 0 0\r\n"));
  const std::string frame = "\n    label=\"left apart\";\n    style=dotted;\n    ";
  std::vector<std::string> framed;
  // Stepping one character past a match lets the next search find the following frame instead of
  // the same one.
  for (size_t at = 0; (at = dot.find("subgraph cluster_apart_", at)) != std::string::npos; ++at) {
    const size_t members = dot.find(" {" + frame, at);
    ASSERT_NE(members, std::string::npos) << dot;
    // Skips the two characters " {" and the frame's attributes; the members then run up to the
    // semicolon before the closing brace.
    const size_t from = members + 2 + frame.size();
    framed.push_back(dot.substr(from, dot.find(";\n  }", from) - from));
  }
  EXPECT_EQ(framed, (std::vector<std::string>{"2", "3"})) << dot;
  EXPECT_NE(dot.find("  1;\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("label=\"above the node count\";\n    style=dashed;\n"
                     "    node [shape=box, style=dashed];\n    4;\n"),
            std::string::npos)
      << dot;
}

// Every style a drawing uses is in its legend, and the legend names no other.
TEST(DotReport, TheLegendExplainsWhatIsDrawnAndNothingElse) {
  // A row of the legend has to appear exactly when one of its fragments occurs in the edges. A
  // plain merge has style=bold as its last attribute or before constraint; a bold edge that goes
  // on with a color is a free or a blue one and must not call for the merge row.
  const struct {
    const char* legendRow;
    std::vector<std::string> used;  // any of them in the attributes of an edge
  } styles[] = {
      {"<b>bold</b>: a merge", {"style=bold\x01", "style=bold, constraint"}},
      {"gray</b>", {"color=gray40"}},
      {"blue</b>", {"color=blue"}},
      {">dashed: ", {"style=dashed"}},
      {"line N: ", {"=\"line ", "\\nline "}},
      {"weight, and the line's charge", {"\\ncharged ", ", charged "}},
      {"the weight, selected cost", {"=\"weight ", ": weight "}},
  };
  const struct {
    const char* legendRow;
    const char* cluster;
  } frames[] = {{"dashed box", "cluster_above"}, {"dotted frame", "cluster_apart"}};
  // The inputs cover the styles between them. In "4 1" one of six pairs is named and five are
  // free; joining four nodes takes the pair of weight -1 and two free ones. The last input has 66
  // pairs, enough for the two choices of DotPairs to differ.
  const std::string inputs[] = {kThreeNodes,
                                "3 3\r\n1 2 -5 0\r\n2 3 -5 0\r\n1 3 -5 0\r\n",
                                "0 2\r\n1 2 3 4\r\n2 3 -5 1\r\n",
                                "4 3\r\n1 2 3 4\r\n2 3 5 1\r\n0 2 1 1\r\n",
                                "3 2\r\n4 1 0 0\r\n4 1 0 0\r\n",
                                "4 1\r\n2 3 -1 0\r\n",
                                fullNetwork(12)};
  for (const std::string& input : inputs) {
    for (const DotPairs pairs : {DotPairs::Readable, DotPairs::All}) {
      const std::string dot = dotReport(explainText(input), pairs);
      const std::string label = graphLabel(dot);
      std::string attributes;  // each edge's ended by \x01
      // The end mark lets a fragment such as "style=bold\x01" ask for the last attribute of an
      // edge, and keeps a match from running on into the next edge.
      for (const DotEdge& e : edgesOf(dot)) attributes += e.attributes + "\x01";
      for (const auto& style : styles) {
        const bool used = std::any_of(
            style.used.begin(), style.used.end(),
            [&](const std::string& u) { return attributes.find(u) != std::string::npos; });
        // Comparing the two truth values catches both a style without its row and a row without
        // its style.
        EXPECT_EQ(label.find(style.legendRow) != std::string::npos, used) << style.legendRow << "\n"
                                                                          << dot;
      }
      for (const auto& frame : frames) {
        EXPECT_EQ(label.find(frame.legendRow) != std::string::npos,
                  dot.find(frame.cluster) != std::string::npos)
            << frame.legendRow << "\n"
            << dot;
      }
    }
  }
}

TEST(DotReport, ALargeNetworkIsDrawnAsItsTreeOfMerges) {
  const Explanation x = explainText(fullNetwork(12));  // 66 pairs
  const std::string dot = dotReport(x);
  const std::vector<DotEdge> edges = edgesOf(dot);
  ASSERT_EQ(edges.size(), 11u) << dot;
  // Each edge must start at a node already reached and end at a new one. Eleven such edges from
  // node 1 reach twelve nodes without a cycle, which proves a tree over the whole network.
  std::set<int> reached = {1};
  for (const DotEdge& e : edges) {
    EXPECT_NE(e.attributes.find("style=bold"), std::string::npos) << e.attributes;
    // Every pair is named by a line, so no merge is free, and the blue pairs are left out: no edge
    // has a reason for a color.
    EXPECT_EQ(e.attributes.find("color="), std::string::npos) << e.attributes;
    // Parent first: the tree grows from node 1.
    EXPECT_TRUE(reached.contains(e.a)) << e.a << " -- " << e.b << "\n" << dot;
    EXPECT_TRUE(reached.insert(e.b).second) << e.a << " -- " << e.b << "\n" << dot;
  }
  size_t besides = 0;
  for (const SelectedPair& p : x.selected) besides += !p.merged;
  // Without a negative pair besides the merges, the count in the label would be tested on zero
  // alone.
  ASSERT_GT(besides, 0u);
  const std::string label = graphLabel(dot);
  EXPECT_NE(label.find("Drawn: the 11 merges, as a tree from node 1."), std::string::npos) << label;
  EXPECT_NE(
      label.find(fmt::format("Left out: {} negative pairs selected besides the merges, {} pairs "
                             "not selected.",
                             besides, 66 - x.selected.size())),
      std::string::npos)
      << label;
  EXPECT_NE(label.find("--dot=all draws every pair"), std::string::npos) << label;
}

TEST(DotReport, AllPairsOfALargeNetworkWithTheirFactsInTooltips) {
  const Explanation x = explainText(fullNetwork(12));
  const std::string dot = dotReport(x, DotPairs::All);
  std::set<std::pair<int, int>> pairs;
  for (const DotEdge& e : edgesOf(dot)) {
    // The ends are sorted so that a pair counts once whichever end is written first; 66 entries
    // then mean that no pair is missing.
    pairs.insert({std::min(e.a, e.b), std::max(e.a, e.b)});
    EXPECT_EQ(e.attributes.find("label="), std::string::npos) << e.attributes;
    // The drawing holds a backslash and an n here, the line break of DOT, and not a newline
    // character.
    EXPECT_NE(e.attributes.find("\\ncharged "), std::string::npos) << e.attributes;
  }
  EXPECT_EQ(pairs.size(), 66u) << dot;
  EXPECT_NE(dot.find("\n  layout=sfdp;\n"), std::string::npos) << dot;
  // The small network is the same with either choice.
  EXPECT_EQ(dotReport(explainText(kThreeNodes), DotPairs::All),
            dotReport(explainText(kThreeNodes)));
}

// Ten nodes and `lines` of their pairs, each of negative weight, so that
// the named pairs alone join every node and no free pair is drawn; then
// `more` lines that name no node.
std::string negativePairs(int lines, int more = 0) {
  // The ten nodes have 45 pairs, so `lines` must not exceed 45, or the header would promise more
  // lines than are written. The first nine lines join node 1 to each of the others, so from nine
  // lines on the named pairs connect the network.
  std::string text = fmt::format("10 {}\r\n", lines + more);
  int written = 0;
  for (int i = 1; i <= 10 && written < lines; ++i) {
    for (int j = i + 1; j <= 10 && written < lines; ++j, ++written) {
      // The minus sign is part of the format and written + 1 starts at 1, so no weight is zero; a
      // zero would rank equal with the free pairs.
      text += fmt::format("{} {} -{} 0\r\n", i, j, written + 1);
    }
  }
  for (int k = 0; k < more; ++k) text += "0 0 0 0\r\n";
  return text;
}

TEST(DotReport, DrawnWholeUpToTheReadableSize) {
  EXPECT_EQ(edgesOf(dotReport(explainText(negativePairs(kReadablePairs)))).size(), kReadablePairs);
  // One pair above the limit leaves the merges alone, nine for ten nodes.
  EXPECT_EQ(edgesOf(dotReport(explainText(negativePairs(kReadablePairs + 1)))).size(), 9u);
}

TEST(DotReport, ALargeStopDrawsTheStopAlone) {
  // The last line, "0 0 0 0", stops the load after kReadablePairs + 1 lines were read whole. No
  // two of them name the same pair, so the label gives one number for both pairs and lines.
  const std::string dot = dotReport(explainText(negativePairs(kReadablePairs + 1, 1)));
  EXPECT_TRUE(edgesOf(dot).empty()) << dot;
  EXPECT_EQ(dot.find("  1;\n"), std::string::npos) << dot;
  EXPECT_NE(graphLabel(dot).find(fmt::format("Left out: the nodes, and the {0} pairs named by the "
                                             "{0} edge lines read whole before the stop.",
                                             kReadablePairs + 1)),
            std::string::npos)
      << dot;
}

TEST(DotReport, ThePathIsTextOfTheLabel) {
  MemoryFileSystem files;
  files.files[kInputFileName] = kThreeNodes;
  // The path holds the characters that HTML reserves, a control character and a byte above 127.
  // The first come out as entities, the control character as the visible text \x01, and 0xE9 as
  // the UTF-8 of its Latin-1 letter.
  const std::string label = graphLabel(dotReport(explain(files, "a<b>&\"c\x01\xE9.in")));
  EXPECT_NE(label.find("a&lt;b&gt;&amp;&quot;c\\x01\xC3\xA9.in: answer 7"), std::string::npos)
      << label;
}

// Every line of the report that names the file shows it as the batch does:
// a name holding a line end or ESC forges no line and reaches no terminal.
TEST(TextReport, EveryLineShowsTheNameQuoted) {
  for (const std::string& input : {std::string("3 1\r\n1 2 x 5\r\n3 2 3 4\r\n"), repeatedPairs(25),
                                   std::string(kThreeNodes)}) {
    Explanation x = explainText(input);
    x.path = "a\nb\x1b[31m.in";
    x.input.cut = true;  // the note of a file longer than what is kept names it too
    const std::string text = textReport(x);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    // The name's rest, behind its line end, would start a line of its own.
    EXPECT_EQ(("\n" + text).find("\nb\\x1B"), std::string::npos) << text;
    EXPECT_NE(text.find("\"a\\nb\\x1B[31m.in\""), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace pexolin
