// The line rules of an output pane, one table for both panes that follow
// them: the window's pane widget and the text pane that the command line and
// the core's tests write to.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <functional>
#include <string>
#include <type_traits>

#include "base/text_pane.h"
#include "shell/pane_widget.h"

namespace qvx {
namespace {

struct LineCase {
  const char* name;
  std::function<void(OutputPane&)> steps;
  std::u16string text;  // what Text() gives afterwards
  int lines;            // lines the window's pane shows
};

const LineCase kLineCases[] = {
    {"NothingYet", [](OutputPane&) {}, u"", 1},
    {"EmptyLineCounts",
     [](OutputPane& p) {
       p.AppendLine(u"");
       p.AppendLine(u"a");
     },
     u"\r\na", 2},
    {"TwoLinesOneBreak",
     [](OutputPane& p) {
       p.AppendLine(u"File download started...");
       p.AppendLine(u"File downloaded OK");
     },
     u"File download started...\r\nFile downloaded OK", 2},
    {"CrLfInsideIsALineBreak", [](OutputPane& p) { p.AppendLine(u"a\r\nb\r\nc"); }, u"a\r\nb\r\nc",
     3},
    {"BlockEndingWithCrLfThenLine",
     [](OutputPane& p) {
       p.AppendLine(u"x");
       p.AppendLine(u"k1 k2 \r\nk3 \r\n");
       p.AppendLine(u"z");
     },
     u"x\r\nk1 k2 \r\nk3 \r\n\r\nz", 5},
    {"LoneCrAndLfStayInTheirLine", [](OutputPane& p) { p.AppendLine(u"a\rb\nc\n\rd"); },
     u"a\rb\nc\n\rd", 1},
    {"OtherCharactersKept",
     [](OutputPane& p) { p.AppendLine(u"no\u00a0break\ttab \u00e9\U0001F600"); },
     u"no\u00a0break\ttab \u00e9\U0001F600", 1},
    {"SetTextThenAppend",
     [](OutputPane& p) {
       p.AppendLine(u"old");
       p.SetText(u"Downloading, please wait...");
       p.AppendLine(u"File download started...");
     },
     u"Downloading, please wait...\r\nFile download started...", 2},
    {"SetTextEmptyLeavesNoLine",
     [](OutputPane& p) {
       p.AppendLine(u"old");
       p.SetText(u"");
       p.AppendLine(u"a");
     },
     u"a", 1},
    {"ClearLeavesNoLine",
     [](OutputPane& p) {
       p.AppendLine(u"");
       p.AppendLine(u"x");
       p.Clear();
       p.AppendLine(u"a");
     },
     u"a", 1},
    {"SetTextReplacesAppendedLines",
     [](OutputPane& p) {
       p.AppendLine(u"one");
       p.AppendLine(u"two");
       p.SetText(u"Welcome!");
     },
     u"Welcome!", 1},
    {"OnlyCrLfGivesTwoEmptyLines", [](OutputPane& p) { p.AppendLine(u"\r\n"); }, u"\r\n", 2},
};

template <typename Pane>
class OutputPaneRules : public ::testing::Test {};

using Panes = ::testing::Types<TextPane, PaneWidget>;
TYPED_TEST_SUITE(OutputPaneRules, Panes);

TYPED_TEST(OutputPaneRules, TextFollowsTheLineRules) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    TypeParam pane;
    c.steps(pane);
    EXPECT_EQ(pane.Text(), c.text);
    if constexpr (std::is_same_v<TypeParam, PaneWidget>) {
      // The widget buffers appended lines: the same text once they are in
      // its document, shown as that many lines.
      pane.Flush();
      EXPECT_EQ(pane.Text(), c.text) << "after the flush";
      EXPECT_EQ(pane.document()->blockCount(), c.lines);
    }
  }
}

}  // namespace
}  // namespace qvx
