// Test driver: writes the syntax file of every format of the format table
// for a keyword list, each under the name its editor expects.
//   write_syntax_files LIST.json OUT_DIR
// LIST.json: {"version": "...", "commands": [...], "functions": [...],
//             "case_sensitive": false}
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "editors/formats/output_formats.h"

namespace {

// A value that isn't an array gives an empty list, and an element that isn't a string becomes an
// empty word.
std::vector<std::u16string> Words(const QJsonValue& value) {
  std::vector<std::u16string> out;
  for (const auto& item : value.toArray()) out.push_back(item.toString().toStdU16String());
  return out;
}

}  // namespace

// Returns 2 for a wrong argument count and 1 for a failed read, conversion or write. The first
// failure ends the run, and files written before it stay in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_syntax_files LIST.json OUT_DIR\n");
    return 2;
  }
  QFile list(QString::fromLocal8Bit(argv[1]));
  if (!list.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QJsonObject json = QJsonDocument::fromJson(list.readAll()).object();
  qvx::SyntaxInput input;
  // A missing key reads as an empty text, an empty list or false, so LIST.json may leave keys out.
  input.version = json["version"].toString().toStdU16String();
  input.commands = Words(json["commands"]);
  input.functions = Words(json["functions"]);
  input.case_sensitive = json["case_sensitive"].toBool();
  for (const qvx::OutputFormat& format : qvx::OutputFormats()) {
    if (format.kind != qvx::FormatKind::kSyntax) continue;
    std::string error;
    const std::optional<std::string> text = format.write(input, &error);
    if (!text) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    // OUT_DIR must already exist, since opening a QFile for writing creates the file but no
    // folders.
    QFile out(QString::fromLocal8Bit(argv[2]) + u'/' + QString::fromUtf8(format.file_name));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text->data(), qint64(text->size())) != qint64(text->size())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
      return 1;
    }
  }
  return 0;
}
