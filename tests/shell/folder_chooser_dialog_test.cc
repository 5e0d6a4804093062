#include "shell/folder_chooser_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "shell/qt_text.h"
#include "support/next_modal.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

// Runs `answer` on the chooser's frame and its embedded file dialog once the
// chooser's modal loop is running. Another modal widget is a failure and is
// closed, so the test cannot hang.
void AnswerChooser(std::function<void(QDialog&, QFileDialog&)> answer) {
  test::OnNextModal([answer = std::move(answer)](QWidget* modal) {
    auto* frame = qobject_cast<QDialog*>(modal);
    QFileDialog* files = frame ? frame->findChild<QFileDialog*>() : nullptr;
    if (frame && files) {
      answer(*frame, *files);
    } else {
      ADD_FAILURE() << "the modal widget is no folder chooser";
      modal->close();
    }
  });
}

class FolderChooserDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(dir / "base"); }
  QString Root() const { return QString::fromStdString(dir.path().string()); }

  test::TempDir dir;
  QWidget owner;
  FolderChooserDialog chooser{&owner};
};

TEST_F(FolderChooserDialogTest, ShowsThePromptAndSelectsTheInitialFolder) {
  bool shown = false;
  AnswerChooser([&](QDialog& frame, QFileDialog& files) {
    shown = true;
    EXPECT_EQ(frame.parentWidget(), &owner);
    EXPECT_EQ(frame.windowTitle(), files.windowTitle());
    EXPECT_FALSE(frame.windowTitle().isEmpty());
    EXPECT_TRUE(frame.isSizeGripEnabled());
    auto* label = frame.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("QVX4179Basic folder?"));
    EXPECT_LT(label->geometry().top(), files.geometry().top()) << "the prompt is above";
    EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(files.testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(files.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(QDir(files.directory()).absolutePath(), Root());
    EXPECT_EQ(files.selectedFiles(), QStringList{Root() + "/base"});
    static_cast<QDialog&>(files).accept();
  });
  const std::u16string answer =
      chooser.ChooseFolder(u"QVX4179Basic folder?", ToU16(Root() + "/base"));
  EXPECT_TRUE(shown);
  EXPECT_EQ(answer, ToU16(Root() + "/base/"));
}

// A refused folder is explained in a message box over the window.
TEST_F(FolderChooserDialogTest, ARefusalShowsAMessageBoxOverTheOwner) {
  bool shown = false;
  test::OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = true;
    EXPECT_EQ(box->parentWidget(), &owner);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("QVX4179Basic Keyword / Function list"));
    EXPECT_EQ(box->text(), ToQString(kFolderLineBreakRefused));
    box->button(QMessageBox::Ok)->click();
  });
  chooser.ShowRefusal(kFolderLineBreakRefused);
  EXPECT_TRUE(shown);
}

// A stored path with backslashes names the same folder.
TEST_F(FolderChooserDialogTest, BackslashesInTheInitialFolderAreSeparators) {
  AnswerChooser([&](QDialog&, QFileDialog& files) {
    EXPECT_EQ(files.selectedFiles(), QStringList{Root() + "/base"});
    static_cast<QDialog&>(files).accept();
  });
  std::u16string initial = ToU16(Root() + "/base");
  initial[initial.rfind(u'/')] = u'\\';
  EXPECT_EQ(chooser.ChooseFolder(u"p", initial), ToU16(Root() + "/base/"));
}

TEST_F(FolderChooserDialogTest, CancelAnswersEmpty) {
  AnswerChooser([](QDialog&, QFileDialog& files) { files.reject(); });
  EXPECT_EQ(chooser.ChooseFolder(u"p", ToU16(Root() + "/base")), u"");
  AnswerChooser([](QDialog& frame, QFileDialog&) { frame.reject(); });  // the frame's close box
  EXPECT_EQ(chooser.ChooseFolder(u"p", ToU16(Root() + "/base")), u"");
}

// With no base folder yet, the chooser opens in the home folder, not in the
// working directory (for the desktop entry a hidden configuration folder).
TEST_F(FolderChooserDialogTest, EmptyInitialOpensAtTheHomeFolder) {
  std::filesystem::create_directory(dir / "home");
  const QByteArray old_home = qgetenv("HOME");
  qputenv("HOME", QFile::encodeName(Root() + "/home"));
  test::WorkingDir cwd(dir / "base");
  AnswerChooser([&](QDialog&, QFileDialog& files) {
    EXPECT_EQ(QDir(files.directory()).absolutePath(), Root() + "/home");
    static_cast<QDialog&>(files).accept();  // nothing selected: the folder it shows
  });
  const std::u16string answer = chooser.ChooseFolder(u"p", u"");
  qputenv("HOME", old_home);
  EXPECT_EQ(answer, ToU16(Root() + "/home/"));
}

TEST_F(FolderChooserDialogTest, RootAnswersWithItsOneSlash) {
  AnswerChooser([](QDialog&, QFileDialog& files) {
    EXPECT_EQ(files.directory().absolutePath(), QStringLiteral("/"));
    files.selectFile(QStringLiteral("/"));
    static_cast<QDialog&>(files).accept();
  });
  EXPECT_EQ(chooser.ChooseFolder(u"p", u"/"), u"/");
}

}  // namespace
}  // namespace qvx
