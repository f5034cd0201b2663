// The three outputs over the same facts: the JSON keys and values scripts
// rely on, the caret under the token, and the drawing's styles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "explain/dot_report.h"
#include "explain/json_report.h"
#include "explain/text_report.h"
#include "network/input_file.h"
#include "testing/fixtures.h"
#include "testing/memory_file_system.h"

namespace pexolin {
namespace {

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
}

TEST(JsonReport, StopWithATokenThatIsNoUtf8) {
  const std::string report = jsonReport(explainText("3 1\r\n1 2 \xE9 5\n"));
  const auto json = nlohmann::json::parse(report);
  EXPECT_EQ(json["status"], 106);
  EXPECT_TRUE(json["answer"].is_null());
  const auto& stop = json["stop"];
  EXPECT_EQ(stop["number"], 106);
  EXPECT_EQ(stop["location"], "0001:000B");
  EXPECT_EQ(stop["message"], "Runtime error 106 at 0001:000B.");
  EXPECT_EQ(stop["line"], 2);
  EXPECT_EQ(stop["column"], 5);
  EXPECT_EQ(stop["token"], "\xC3\xA9");  // the byte 0xE9 as Latin-1 é
  EXPECT_TRUE(stop["explanation"].is_string());
  EXPECT_TRUE(json["selected"].empty());
  EXPECT_EQ(json["warnings"][0]["kind"], "lf-line-ends");
}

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
  EXPECT_EQ(text.rfind("Runtime error 201 at 0001:0009.\r\n", 0), 0u) << text;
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
      {"ten digits", "3 1\r\n1 2 3000000000 5\r\n", "Runtime error 106 at 0001:000B.\r\n",
       "the number \"3000000000\" is too large", "not a number"},
      {"a word", "3 1\r\n1 2 5x 5\r\n", "Runtime error 106 at 0001:000B.\r\n",
       "the token \"5x\" is not a number", "too large"},
      {"a word is no missing number", "3 1\r\n1 2 5x 5\r\n", "Runtime error 106 at 0001:000B.\r\n",
       "net.in:2:5: error: Reading edge line 1: the token", "no number was left"},
      {"a missing line", "3 2\r\n1 2 9 5\r\n", "net.in:2:8: warning: The file ends after line 2",
       "net.in:2:8: error: At the end of the file, after line 2, no number was left", "net.in:3:"},
      {"a line of three numbers", "3 3\r\n1 2 9\r\n2 3 2 5\r\n1 3 4 4\r\n",
       "net.in:2:1: warning: Edge line 1 holds 3 numbers, not 4",
       "Runtime error 201 at 0001:000C.\r\nnet.in:4:8: error: ", "as many edge lines"},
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

TEST(TextReport, TotalIsTheSumOfTheCharges) {
  const std::string text = textReport(explainText(kThreeNodes));
  EXPECT_EQ(text.rfind("Answer: 7\n", 0), 0u) << text;
  EXPECT_NE(text.find("Total: 5 + 2 = 7\n"), std::string::npos) << text;
}

TEST(DotReport, SelectedBoldOthersDashedFreeOnlyWhenSelected) {
  // Four nodes: 1-2 (weight 4) is left out; the free pairs 1-3 and 1-4 and
  // the named 2-3 (weight -3) are selected; node 5 lies above the count.
  const std::string dot = dotReport(explainText("4 3\r\n1 2 9 5\r\n2 3 2 5\r\n5 1 0 0\r\n"));
  EXPECT_NE(dot.find("1 -- 2 [label=\"4\", style=dashed]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("2 -- 3 [label=\"-3\", style=bold]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("subgraph cluster_above"), std::string::npos) << dot;
  EXPECT_NE(dot.find("    5;"), std::string::npos) << dot;
  EXPECT_EQ(dot.find("2 -- 4"), std::string::npos) << dot;  // a free pair not selected
}

}  // namespace
}  // namespace pexolin
