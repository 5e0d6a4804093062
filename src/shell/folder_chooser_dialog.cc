#include "shell/folder_chooser_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "base/native_path.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/shell_strings.h"

namespace qvx {

namespace {
// Points the dialog at `initial` with that folder itself selected in its
// parent's listing, so it shows and is what OK answers.
void SelectInitialFolder(QFileDialog& dialog, std::u16string_view initial) {
  if (initial.empty()) {
    // No base folder yet: the user's home folder, where a folder for the
    // sources is usually made (the working directory may be a hidden
    // configuration folder that Enter would otherwise make the base folder).
    dialog.setDirectory(QDir::homePath());
    return;
  }
  const QString path = QString::fromStdString(NativePath(initial));
  const QFileInfo info(path);
  const QString absolute = info.absoluteFilePath();
  if (QDir(absolute).isRoot()) {
    dialog.setDirectory(absolute);
    return;
  }
  dialog.setDirectory(info.absolutePath());
  dialog.selectFile(absolute);
}
}  // namespace

std::u16string FolderChooserDialog::ChooseFolder(std::u16string_view prompt,
                                                 std::u16string_view initial) {
  QDialog frame(parent_);
  auto* files = new QFileDialog(&frame);
  files->setWindowFlags(Qt::Widget);  // embedded below the prompt
  files->setOption(QFileDialog::DontUseNativeDialog, true);
  files->setOption(QFileDialog::ShowDirsOnly, true);
  files->setFileMode(QFileDialog::Directory);
  SelectInitialFolder(*files, initial);

  auto* label = new QLabel(ToQString(prompt), &frame);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(&frame);
  layout->addWidget(label);
  layout->addWidget(files, 1);
  frame.setWindowTitle(files->windowTitle());
  frame.setSizeGripEnabled(true);
  QObject::connect(files, &QFileDialog::finished, &frame, &QDialog::done);

  if (frame.exec() != QDialog::Accepted) return {};
  const QStringList chosen = files->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
  return ChooserAnswer(ToU16(QFileInfo(chosen.front()).absoluteFilePath()));
}

void FolderChooserDialog::ShowRefusal(std::u16string_view reason) {
  ShowMessage(parent_, kWindowTitle, reason);
}

}  // namespace qvx
