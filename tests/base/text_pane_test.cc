/*
 * Pins how a pane joins its lines: a CR LF goes before each appended line except the first one
 * after a fresh start.
 */
#include "base/text_pane.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

TEST(TextPane, LinesJoinWithCrLf) {
  TextPane pane;
  EXPECT_EQ(pane.Text(), u"");
  pane.AppendLine(u"a");
  pane.AppendLine(u"b");
  EXPECT_EQ(pane.Text(), u"a\r\nb");
}

TEST(TextPane, EmptyLineStillCounts) {
  TextPane pane;
  pane.AppendLine(u"");
  // The text looks untouched, but the pane must remember the line, or the next one would lose its
  // CR LF.
  EXPECT_EQ(pane.Text(), u"");
  pane.AppendLine(u"a");
  EXPECT_EQ(pane.Text(), u"\r\na");
}

TEST(TextPane, CrLfInsideATextIsALineBreak) {
  TextPane pane;
  pane.AppendLine(u"x");
  pane.AppendLine(u"a b \r\nc \r\n");
  EXPECT_EQ(pane.Text(), u"x\r\na b \r\nc \r\n");
  pane.AppendLine(u"d");
  EXPECT_EQ(pane.Text(), u"x\r\na b \r\nc \r\n\r\nd");
}

TEST(TextPane, SetTextAndClearStartOver) {
  TextPane pane;
  pane.AppendLine(u"old");
  pane.SetText(u"Downloading, please wait...");
  pane.AppendLine(u"File download started...");
  EXPECT_EQ(pane.Text(), u"Downloading, please wait...\r\nFile download started...");
  pane.Clear();
  pane.AppendLine(u"a");
  EXPECT_EQ(pane.Text(), u"a");
  // Setting an empty text works like clearing, unlike appending an empty line: no CR LF precedes
  // b.
  pane.SetText(u"");
  pane.AppendLine(u"b");
  EXPECT_EQ(pane.Text(), u"b");
}

}  // namespace
}  // namespace qvx
