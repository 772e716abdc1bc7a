// Size markup of UI text, and a Text keeping its runs in step with what game code sets.
#include "engine/ui/text_markup.h"
#include "ui_fixture.h"

using engine::TextRun;
using Runs = std::vector<TextRun>;

namespace uitest {
namespace {

struct MarkupCase {
  const char* name;
  friend void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }
  const char* text;
  Runs expected;
};

// Text outside a size tag gets the base size 36 that the test passes in. A closing tag returns to
// the size around it, so "c" in the nested case is 50 again and "d" is 36. Tags that are not
// accepted stay in the text, and neighbours of equal size join: the empty 50 run vanishes and "a"
// and "b" become one "ab".
const MarkupCase kMarkupCases[] = {
    {"plain text is one run", "1500 $", {{"1500 $", 36}}},
    {"empty text has no runs", "", {}},
    {"sized middle", "a<size=50>b</size>c", {{"a", 36}, {"b", 50}, {"c", 36}}},
    {"sized start", "<size=60>1500</size> $", {{"1500", 60}, {" $", 36}}},
    {"nested tags", "<size=50>a<size=20>b</size>c</size>d", {{"a", 50}, {"b", 20}, {"c", 50}, {"d", 36}}},
    {"unclosed tag runs to the end", "x<size=50>y", {{"x", 36}, {"y", 50}}},
    {"close without open is text", "a</size>b", {{"a</size>b", 36}}},
    {"unknown tags are text", "<b>bold</b> <color=red>x</color>", {{"<b>bold</b> <color=red>x</color>", 36}}},
    {"size that is not a number is text", "<size=abc>x</size>", {{"<size=abc>x</size>", 36}}},
    {"size zero is text", "<size=0>x", {{"<size=0>x", 36}}},
    {"unterminated tag is text", "a <size=40 b", {{"a <size=40 b", 36}}},
    {"lone angle brackets are text", "1 < 2 > 0", {{"1 < 2 > 0", 36}}},
    {"empty sized run merges its neighbours", "a<size=50></size>b", {{"ab", 36}}},
    {"equal sizes merge", "<size=36>a</size>b", {{"ab", 36}}},
};

// Parsing needs no scene or runtime, so this uses the plain parameterised base instead of UiTest.
class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, SplitsIntoSizedRuns) {
  const MarkupCase& c = GetParam();
  Runs runs = engine::parseTextMarkup(c.text, 36);
  // Has to stop the test on a mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(runs.size(), c.expected.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.expected[i].text) << "run " << i;
    EXPECT_EQ(runs[i].size, c.expected[i].size) << "run " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Markup, ::testing::ValuesIn(kMarkupCases), ByName());

TEST_F(UiTest, TextRunsFollowTextAndFontSize) {
  load(R"({"objects": [{"name": "Coins", "components": [
      {"type": "Text", "text": "<size=50>0</size> $", "fontSize": 30, "alignment": "middle-right"}]}]})");
  auto& coins = get<engine::Text>("Coins");
  // The tagged part keeps its 50, the rest takes the fontSize of 30.
  EXPECT_EQ(coins.runs(), (Runs{{"0", 50}, {" $", 30}}));
  EXPECT_EQ(coins.alignment, (engine::TextAlignment{engine::HorizontalAlign::Right, engine::VerticalAlign::Middle}));
  coins.setText("<size=50>1500</size> $");
  EXPECT_EQ(coins.plainText(), "1500 $");
  // A plain field write with no setter call, yet runs() must give the untagged part the new size.
  coins.fontSize = 40;
  EXPECT_EQ(coins.runs(), (Runs{{"1500", 50}, {" $", 40}}));
}

}  // namespace
}  // namespace uitest
