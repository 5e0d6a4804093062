#include "shell/pane_widget.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "shell/qt_clipboard.h"
#include "shell/qt_text.h"
#include "support/qt_print.h"

namespace qvx {
namespace {

TEST(PaneWidget, LoneBreaksShowAsSymbolsInsideTheLine) {
  PaneWidget pane;
  pane.AppendLine(u"a\rb\nc");
  pane.Flush();
  ASSERT_EQ(pane.document()->blockCount(), 1);
  EXPECT_EQ(pane.document()->firstBlock().text(), ToQString(u"a\u240Db\u2028c"));
}

// Editable, with a typed Tab kept in the text, is what TypedTextIsPartOfText
// shows.
TEST(PaneWidget, IsAnUnwrappedAreaWithBothScrollBars) {
  PaneWidget pane;
  EXPECT_EQ(pane.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(pane.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// What the user types becomes part of the text, after lines appended before
// it even when they have not been flushed yet.
TEST(PaneWidget, TypedTextIsPartOfText) {
  PaneWidget pane;
  pane.resize(300, 200);
  pane.show();
  pane.SetText(u"Welcome!");
  pane.AppendLine(u"x");  // not flushed: the key must still land after it
  QTest::keyClicks(&pane, "yz");
  QTest::keyClick(&pane, Qt::Key_Tab);
  QTest::keyClick(&pane, Qt::Key_Return);
  QTest::keyClicks(&pane, "w");
  EXPECT_EQ(pane.Text(), u"Welcome!\r\nxyz\t\r\nw");
  pane.AppendLine(u"next");
  EXPECT_EQ(pane.Text(), u"Welcome!\r\nxyz\t\r\nw\r\nnext");
}

// A pane the user has emptied holds no line any more.
TEST(PaneWidget, UserEmptiedPaneTakesNoLeadingBreak) {
  PaneWidget pane;
  pane.show();
  pane.SetText(u"abc");
  pane.selectAll();
  QTest::keyClick(&pane, Qt::Key_Delete);
  ASSERT_EQ(pane.Text(), u"");
  pane.AppendLine(u"a");
  EXPECT_EQ(pane.Text(), u"a");
}

TEST(PaneWidget, SetTextScrollsBackToTheLeftEdge) {
  PaneWidget pane;
  pane.resize(200, 120);
  pane.show();
  const std::u16string wide(500, u'w');
  pane.AppendLine(wide);
  pane.Flush();
  QScrollBar* bar = pane.horizontalScrollBar();
  bar->setValue(bar->maximum());
  ASSERT_GT(bar->value(), 0);
  pane.SetText(wide + u"\r\n" + wide);
  EXPECT_EQ(bar->value(), 0);
}

// An appended line wider than the pane is shown from its start, and the
// last line is in view, from its start.
TEST(PaneWidget, AppendedLinesAreShownFromTheLastLinesStart) {
  PaneWidget pane;
  pane.resize(200, 120);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  for (int i = 0; i < 20; ++i) pane.AppendLine(u"line");
  pane.AppendLine(std::u16string(500, u'w'));
  pane.Flush();
  QScrollBar* across = pane.horizontalScrollBar();
  QScrollBar* down = pane.verticalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the line must be wider than the pane";
  ASSERT_GT(down->maximum(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(across->value(), 0);
  // The caret, at the end of the last line, is in view from top to bottom.
  const QRect caret = pane.cursorRect();
  EXPECT_GE(caret.top(), 0);
  EXPECT_LE(caret.bottom(), pane.viewport()->height());
  // What the user types still goes on at the end of the text.
  QTest::keyClicks(&pane, "x");
  EXPECT_TRUE(pane.Text().ends_with(u"wx"));
}

// Buffered lines reach the document by themselves once the event loop runs.
TEST(PaneWidget, AppendedLinesReachTheDocumentWhenTheLoopRuns) {
  PaneWidget pane;
  pane.AppendLine(u"a");
  pane.AppendLine(u"b");
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.document()->toRawText(), ToQString(u"a\u2029b"));
}

// Select all and copy gives the lines as Text() does: CR LF between them,
// lone breaks as they were appended.
TEST(PaneWidget, CopyFromThePaneKeepsCrLf) {
  PaneWidget pane;
  pane.show();
  pane.AppendLine(u"Reading \"a.ino\"");
  pane.AppendLine(u"x\ny");
  pane.AppendLine(u"");
  pane.AppendLine(u"z");
  pane.Flush();
  QGuiApplication::clipboard()->setText(QStringLiteral("old"));
  pane.selectAll();
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ToQString(u"Reading \"a.ino\"\r\nx\ny\r\n\r\nz"));
}

TEST(QtClipboard, ReplacesTheClipboardText) {
  QtClipboard clipboard;
  QGuiApplication::clipboard()->setText(QStringLiteral("old"));
  clipboard.CopyToClipboard(u"a\r\nb\u00e9");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ToQString(u"a\r\nb\u00e9"));
  clipboard.CopyToClipboard(u"");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

}  // namespace
}  // namespace qvx
