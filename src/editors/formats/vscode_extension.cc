// The VS Code extension as a .vsix: an Open Packaging ZIP holding the
// package's manifest, its content types and the extension folder. VS Code
// since 1.74 takes an extension only this way (code --install-extension).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>
#include <memory>
#include <vector>

#include "editors/formats/completion_files.h"
#include "editors/formats/keyword_patterns.h"
#include "io/io_table.h"

namespace qvx {
namespace {

// These three constants go into both extension.vsixmanifest and package.json, so the two
// descriptions of the package agree on publisher, version and engine.
constexpr char kPublisher[] = "qvxkeywords";
constexpr char kVersion[] = "1.0.0";
constexpr char kEngine[] = "^1.74.0";
// Every entry carries this time, so the same input gives the same bytes.
constexpr time_t kEntryTime = 315532800;  // 1980-01-01, the first time a ZIP can hold

// The same text serves as the comment in the content types and as the description in both
// manifests. It begins with the stamp; the version clause is left out when the prepared version is
// empty.
QString Description(const SyntaxInput& input) {
  QString text = QString::fromLatin1(kEditorFileStamp) +
                 QStringLiteral(": highlighting and completion of QVX Basic");
  // Only the version is filled in here. Reading it back from the prepared set, not from `input`,
  // gives the text the version as PrepareKeywords leaves it.
  const syntax::KeywordSet set = syntax::PrepareKeywords({input.version, {}, {}, false});
  if (!set.version.isEmpty()) text += QStringLiteral(", interpreter version ") + set.version;
  return text;
}

QByteArray ContentTypes(const SyntaxInput& input) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.writeStartDocument();
  xml.writeComment(u' ' + Description(input).replace(QStringLiteral("--"), "- -") + u' ');
  xml.writeStartElement("Types");
  // Called after writeStartElement, while the start tag is still open, so the namespace is
  // declared on "Types" itself. Before it, the XML comment has to be finished, as nothing but
  // attributes and namespaces may come between the two calls.
  xml.writeDefaultNamespace("http://schemas.openxmlformats.org/package/2006/content-types");
  for (auto [extension, type] :
       {std::pair{".json", "application/json"}, std::pair{".vsixmanifest", "text/xml"}}) {
    xml.writeStartElement("Default");
    xml.writeAttribute("Extension", extension);
    xml.writeAttribute("ContentType", type);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

// Id, Publisher and Version repeat "name", "publisher" and "version" of PackageJson. VS Code knows
// an extension by its publisher and name, so a change to one of them has to reach both documents.
QByteArray VsixManifest(const SyntaxInput& input) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("PackageManifest");
  xml.writeAttribute("Version", "2.0.0");
  xml.writeDefaultNamespace("http://schemas.microsoft.com/developer/vsx-schema/2011");
  xml.writeNamespace("http://schemas.microsoft.com/developer/vsx-schema-design/2011", "d");
  xml.writeStartElement("Metadata");
  xml.writeStartElement("Identity");
  xml.writeAttribute("Language", "en-US");
  xml.writeAttribute("Id", syntax::kLanguageId);
  xml.writeAttribute("Version", kVersion);
  xml.writeAttribute("Publisher", kPublisher);
  xml.writeEndElement();
  xml.writeTextElement("DisplayName", syntax::kLanguageName);
  xml.writeTextElement("Description", Description(input));
  xml.writeTextElement("Tags", "qvxbasic,basic");
  xml.writeTextElement("Categories", "Programming Languages");
  xml.writeTextElement("GalleryFlags", "Public");
  xml.writeStartElement("Properties");
  // The engine range repeats "engines.vscode" of package.json.
  for (auto [id, value] : {std::pair{"Microsoft.VisualStudio.Code.Engine", kEngine},
                           std::pair{"Microsoft.VisualStudio.Code.ExtensionDependencies", ""},
                           std::pair{"Microsoft.VisualStudio.Code.ExtensionPack", ""},
                           std::pair{"Microsoft.VisualStudio.Code.ExtensionKind", "workspace"}}) {
    xml.writeStartElement("Property");
    xml.writeAttribute("Id", id);
    xml.writeAttribute("Value", value);
    xml.writeEndElement();
  }
  xml.writeEndElement();  // Properties
  xml.writeEndElement();  // Metadata
  xml.writeStartElement("Installation");
  xml.writeStartElement("InstallationTarget");
  xml.writeAttribute("Id", "Microsoft.VisualStudio.Code");
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEmptyElement("Dependencies");
  xml.writeStartElement("Assets");
  xml.writeStartElement("Asset");
  // The path is the full name of an entry in the ZIP, so it must change together with the name in
  // WriteVsCodeExtension's `entries`.
  xml.writeAttribute("Type", "Microsoft.VisualStudio.Code.Manifest");
  xml.writeAttribute("Path", "extension/package.json");
  xml.writeAttribute("Addressable", "true");
  xml.writeEndElement();
  xml.writeEndElement();  // Assets
  xml.writeEndElement();  // PackageManifest
  xml.writeEndDocument();
  return bytes;
}

// Builds the manifest that VS Code reads from the extension folder. Paths in it are relative to
// that folder: "./snippets/qvxbasic.code-snippets" is the ZIP entry
// "extension/snippets/qvxbasic.code-snippets", so renaming an entry means changing both places.
QByteArray PackageJson(const SyntaxInput& input, const std::vector<std::string>& extensions) {
  QJsonArray dotted;
  // The extensions come without a dot and VS Code wants one: "bas" becomes ".bas".
  for (const std::string& extension : extensions)
    dotted.append(u'.' + QString::fromStdString(extension));
  // This id ties the three contributions together: the grammar and the snippets apply to a file
  // only through the language declared under the same id. The grammar's "scopeName" has to equal
  // the one inside the grammar file.
  const QString language = syntax::kLanguageId;
  const QJsonObject contributes{
      {"languages", QJsonArray{QJsonObject{
                        {"id", language},
                        {"aliases", QJsonArray{syntax::kLanguageName, language}},
                        {"extensions", dotted},
                        {"configuration", "./language-configuration.json"},
                    }}},
      {"grammars", QJsonArray{QJsonObject{
                       {"language", language},
                       {"scopeName", QStringLiteral("source.") + language},
                       {"path", "./syntaxes/qvxbasic.tmLanguage.json"},
                   }}},
      {"snippets", QJsonArray{QJsonObject{
                       {"language", language},
                       {"path", "./snippets/qvxbasic.code-snippets"},
                   }}},
  };
  // QJsonObject keeps its keys sorted, so the order in the output is alphabetical, whatever the
  // order here.
  return QJsonDocument(QJsonObject{
                           {"name", language},
                           {"displayName", syntax::kLanguageName},
                           {"description", Description(input)},
                           {"version", kVersion},
                           {"publisher", kPublisher},
                           {"license", "SEE LICENSE IN package.json"},
                           {"engines", QJsonObject{{"vscode", kEngine}}},
                           {"categories", QJsonArray{"Programming Languages"}},
                           {"contributes", contributes},
                       })
      .toJson(QJsonDocument::Indented);
}

// Words as the keywords spell them, so completion takes "MID$" and "dht.hum"
// whole; "'" begins a line comment (Toggle Line Comment).
QByteArray LanguageConfiguration() {
  // The pattern needs the "u" flag, hence the object form with "flags" in place of a plain string:
  // without it JavaScript reads "\p" as the letter "p" and the class would no longer cover
  // letters, marks and digits of all scripts.
  const QJsonObject words{{"pattern", "[\\p{L}\\p{M}\\p{Nd}_$.]+"}, {"flags", "u"}};
  const QJsonObject comments{{"lineComment", "'"}};
  return QJsonDocument(QJsonObject{{"comments", comments}, {"wordPattern", words}})
      .toJson(QJsonDocument::Indented);
}

// Makes one snippet per completion word, with the word as both its name and its prefix. Names are
// keys of one object, so if a word came twice, the later one would replace the earlier.
QByteArray Snippets(const SyntaxInput& input) {
  QJsonObject snippets;
  for (const CompletionWord& word : CompletionWords(input)) {
    const QString text = QString::fromStdU16String(word.text);
    QString body;
    for (QChar c : text) {
      // In a snippet body "$" begins a tab stop or variable, "}" can close a placeholder and "\"
      // escapes. Only the body is escaped; the prefix stays the plain word, since it is compared
      // with what the user types.
      if (c == u'\\' || c == u'$' || c == u'}') body += u'\\';
      body += c;
    }
    // Added after the escaping, so this "$1" stays a live tab stop that puts the cursor between
    // the parentheses: the function "MID$" gets the body "MID\$($1)".
    if (word.function) body += QStringLiteral("($1)");
    snippets.insert(text, QJsonObject{
                              {"prefix", text},
                              {"body", body},
                              {"description", word.function ? "function" : "command"},
                          });
  }
  return QJsonDocument(snippets).toJson(QJsonDocument::Indented);
}

}  // namespace

// Builds every entry in memory, then has the module pack them into one string, without touching a
// .vsix on disk. The grammar comes first because it can fail, and nothing else is worth building
// without it.
std::optional<std::string> WriteVsCodeExtension(const SyntaxInput& input,
                                                const std::vector<std::string>& extensions,
                                                std::string* err) {
  const std::optional<std::string> grammar = WriteSyntaxFile(SyntaxFormat::kTextMate, input, err);
  if (!grammar) return std::nullopt;
  // The content types come first and unpacked, so the stamp in them stands
  // near the file's start.
  const std::pair<const char*, QByteArray> entries[] = {
      {"[Content_Types].xml", ContentTypes(input)},
      {"extension.vsixmanifest", VsixManifest(input)},
      {"extension/package.json", PackageJson(input, extensions)},
      {"extension/language-configuration.json", LanguageConfiguration()},
      {"extension/syntaxes/qvxbasic.tmLanguage.json", QByteArray::fromStdString(*grammar)},
      {"extension/snippets/qvxbasic.code-snippets", Snippets(input)},
  };

  // libarchive writes the ZIP inside the program's module.
  std::string load_error;
  const QvxIoTable* io = LoadIoTable(&load_error);
  if (io == nullptr) {
    if (err != nullptr) *err = "cannot write the .vsix: " + load_error;
    return std::nullopt;
  }
  std::vector<QvxIoZipMember> members;
  // constData() points into the QByteArray of the entry, so `entries` has to stay alive and
  // unchanged until write_zip has returned.
  for (const auto& [name, data] : entries) {
    members.push_back({name, data.constData(), size_t(data.size())});
  }
  std::string bytes;
  std::string error;
  // The lambda captures nothing and gets its string through `context`. It appends, so the archive
  // may arrive in several pieces.
  const QvxIoSink out{[](void* context, const char* data, size_t size) {
                        static_cast<std::string*>(context)->append(data, size);
                      },
                      &bytes};
  const QvxIoSink why{[](void* context, const char* data, size_t size) {
                        static_cast<std::string*>(context)->append(data, size);
                      },
                      &error};
  // A result of 0 means failure: whatever reached `bytes` by then is dropped, and the caller gets
  // the text collected through `why`.
  if (io->write_zip(members.data(), members.size(), kEntryTime, &out, &why) == 0) {
    if (err != nullptr) *err = error;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace qvx
