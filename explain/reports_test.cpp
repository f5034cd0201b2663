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
            nlohmann::json::parse(R"({"from":2,"to":3,"weight":-3,"merged":true,)"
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
  EXPECT_NE(text.find("net.in:2:5: the token \"40000\"\n"
                      "  2 | 1 2 40000 0\n"
                      "    |     ^~~~~\n"),
            std::string::npos)
      << text;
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
