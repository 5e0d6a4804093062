// Test driver: writes the syntax file of every format for a keyword list.
//   write_syntax_files LIST.json OUT_DIR
// LIST.json: {"version": "...", "commands": [...], "functions": [...],
//             "case_sensitive": false}
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "editors/formats/syntax_file.h"
#include "syntax/syntax_file_names.h"

namespace {

std::vector<std::u16string> Words(const QJsonValue& value) {
  std::vector<std::u16string> out;
  for (const auto& item : value.toArray()) out.push_back(item.toString().toStdU16String());
  return out;
}

}  // namespace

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
  input.version = json["version"].toString().toStdU16String();
  input.commands = Words(json["commands"]);
  input.functions = Words(json["functions"]);
  input.case_sensitive = json["case_sensitive"].toBool();
  for (const char* name : {"vim", "gtksourceview", "kate", "textmate", "sublime", "notepadpp"}) {
    const auto format = qvx::ParseSyntaxFormat(name);
    if (!format) return 1;
    std::string error;
    const std::optional<std::string> text = qvx::WriteSyntaxFile(*format, input, &error);
    if (!text) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]) + u'/' +
              QString::fromStdString(qvx::SyntaxFileName(*format)));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text->data(), qint64(text->size())) != qint64(text->size())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
      return 1;
    }
  }
  return 0;
}
