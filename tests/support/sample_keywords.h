// The sample sources' keywords as support/sample_keywords.json holds them
// (worked out by hand from sample/ and the scanning rule; the file says how),
// in the forms the tests compare with: found, sorted and packed. Needs Qt
// Core for the JSON reader.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvx::test {

struct SampleKeyword {
  std::string keyword;   // UTF-8
  std::string category;  // "version", "command" or "function"
  std::string file;      // the source's file name
  int line;              // where its marker stands, counted from 1
};

struct SampleKeywords {
  std::vector<SampleKeyword> found;  // in the order found
  std::string refresh_text;          // the pane after a refresh, CR LF between lines
  std::string sorted_text;           // the clipboard after Sort
  std::string export_text;           // the clipboard after Export
};

// Read once from the file; throws when it can't be read.
inline const SampleKeywords& Sample() {
  static const SampleKeywords sample = [] {
    QFile file(QStringLiteral(QVX_SAMPLE_KEYWORDS));
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("can't read " QVX_SAMPLE_KEYWORDS);
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    SampleKeywords s;
    for (const QJsonValue source : root["sources"].toArray()) {
      const std::string name = source["file"].toString().toStdString();
      if (!s.refresh_text.empty()) s.refresh_text += "\r\n";
      s.refresh_text +=
          "Reading \"" + name + "\"\r\nScanning for " + source["marker"].toString().toStdString();
      for (const QJsonValue k : source["found"].toArray()) {
        s.found.push_back({k["keyword"].toString().toStdString(),
                           source["category"].toString().toStdString(), name, k["line"].toInt()});
        s.refresh_text += "\r\n" + s.found.back().keyword;
      }
    }
    for (const QJsonValue k : root["sorted"].toArray()) {
      if (!s.sorted_text.empty()) s.sorted_text += "\r\n";
      s.sorted_text += k.toString().toStdString();
    }
    for (const QJsonValue line : root["export_lines"].toArray()) {
      s.export_text += line.toString().toStdString() + "\r\n";
    }
    return s;
  }();
  return sample;
}

}  // namespace qvx::test
