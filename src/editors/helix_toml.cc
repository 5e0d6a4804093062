// Helix's languages.toml is the user's: install adds one block between two
// marker lines at its end, and every byte before it stays. toml++ writes the
// block's tables and checks the file before and after.
#include <toml++/toml.h>

#include <exception>
#include <sstream>

#include "editors/lsp_setup.h"

namespace qvx {
namespace {

// The table `text` reads as; nullopt with `err` set to the parser's reason.
std::optional<toml::table> ParseToml(std::string_view text, std::string* err) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& parse_error) {
    if (err != nullptr) *err = "it is not TOML (" + std::string(parse_error.description()) + ")";
  } catch (const std::exception& exception) {
    if (err != nullptr) *err = std::string("it is not TOML (") + exception.what() + ")";
  }
  return std::nullopt;
}

bool DefinesLanguage(const toml::table& table) {
  if (const toml::array* languages = table["language"].as_array()) {
    for (const toml::node& language : *languages) {
      const toml::table* entry = language.as_table();
      if (entry && (*entry)["name"].value<std::string>() == std::optional<std::string>("qvxbasic"))
        return true;
    }
  }
  return false;
}

std::string Block(const std::vector<std::string>& command,
                  const std::vector<std::string>& extensions) {
  toml::array args;
  for (std::size_t i = 1; i < command.size(); ++i) args.push_back(command[i]);
  toml::table server{{"command", command.empty() ? std::string() : command.front()},
                     {"args", std::move(args)}};
  toml::array file_types;
  for (const std::string& extension : extensions) file_types.push_back(extension);
  toml::table language{{"name", "qvxbasic"},
                       {"scope", "source.qvxbasic"},
                       {"file-types", std::move(file_types)},
                       {"language-servers", toml::array{kLanguageServerName}}};
  std::ostringstream block;
  block << kHelixBlockBegin << "\n";
  block << "[language-server." << kLanguageServerName << "]\n" << server << "\n\n";
  block << "[[language]]\n" << language << "\n";
  block << kHelixBlockEnd << "\n";
  return block.str();
}

// Where the user's own server table stands, written as a table of its
// own ("[language-server.qvxkeywords]" up to the next table's header or the
// end): its first byte and its end; nullopt when it is written otherwise.
std::optional<std::pair<std::size_t, std::size_t>> OwnServerTable(const std::string& text) {
  const std::string wanted = std::string("[language-server.") + kLanguageServerName + "]";
  std::optional<std::pair<std::size_t, std::size_t>> table;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t eol = text.find('\n', at);
    eol = eol == std::string::npos ? text.size() : eol + 1;
    const std::size_t first = text.find_first_not_of(" \t", at);
    if (first < eol && text[first] == '[') {
      if (table && table->second == std::string::npos) table->second = at;
      std::string header;
      for (std::size_t i = first; i < eol && text[i] != '#'; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '"' && text[i] != '\r' &&
            text[i] != '\n') {
          header += text[i];
        }
      }
      if (header == wanted) {
        if (table) return std::nullopt;  // twice: not a file toml++ reads anyway
        table = std::make_pair(at, std::string::npos);
      }
    }
    at = eol;
  }
  if (table && table->second == std::string::npos) table->second = text.size();
  return table;
}

std::optional<std::vector<Splice>> AddServer(const std::optional<std::string>& current,
                                             const std::vector<std::string>& command,
                                             const std::vector<std::string>& extensions, bool force,
                                             std::string* err) {
  const std::string text = current.value_or("");
  std::optional<toml::table> user = ParseToml(text, err);
  if (!user) return std::nullopt;
  // The user's own server of this name wins; with --force its table is
  // taken over whole (it goes into the splice, to come back at uninstall).
  std::vector<Splice> splices;
  if ((*user)["language-server"][kLanguageServerName]) {
    const auto table = force ? OwnServerTable(text) : std::nullopt;
    if (!table) {
      if (err != nullptr) {
        *err = force ? "it defines the language server \"qvxkeywords\" itself, in a form "
                       "install can't take over"
                     : "it defines the language server \"qvxkeywords\" itself";
      }
      return std::nullopt;
    }
    std::string note = std::string("# qvxkeywords-cli: the user's [language-server.") +
                       kLanguageServerName + "] stood here; uninstall puts it back\n";
    splices.push_back(
        {table->first, text.substr(table->first, table->second - table->first), std::move(note)});
  }
  if (DefinesLanguage(*user)) {
    if (err != nullptr) *err = "it defines the language \"qvxbasic\" itself";
    return std::nullopt;
  }
  std::string block = Block(command, extensions);
  std::string before;
  if (!text.empty() && text.back() != '\n') before += '\n';
  if (!text.empty()) before += '\n';
  std::string inserted = before + block;
  const std::size_t first_end = text.find('\n');
  if (first_end != std::string::npos && first_end > 0 && text[first_end - 1] == '\r') {
    std::string crlf;
    for (char c : inserted) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    inserted = crlf;
  }
  splices.push_back({text.size(), "", inserted});
  // The whole must still read as TOML, with the language and its server.
  const std::optional<toml::table> check = ParseToml(ApplySplices(text, splices), nullptr);
  if (!check || !(*check)["language-server"][kLanguageServerName] || !DefinesLanguage(*check)) {
    if (err != nullptr) *err = "the server's entry does not fit into it";
    return std::nullopt;
  }
  return splices;
}

// The block between the markers, whatever it holds now, with the blank
// line install put in front of it.
std::optional<std::vector<Splice>> TakeOutBlock(const std::string& text, std::string*) {
  std::size_t begin = text.find(kHelixBlockBegin);
  while (begin != std::string::npos && begin > 0 && text[begin - 1] != '\n') {
    begin = text.find(kHelixBlockBegin, begin + 1);
  }
  if (begin == std::string::npos) return std::vector<Splice>{};
  const std::size_t marker = text.find(kHelixBlockEnd, begin);
  if (marker == std::string::npos) return std::vector<Splice>{};
  const std::size_t eol = text.find('\n', marker);
  const std::size_t end = eol == std::string::npos ? text.size() : eol + 1;
  std::size_t from = begin;
  for (const char* blank : {"\r\n\r\n", "\n\n"}) {
    const std::size_t size = std::char_traits<char>::length(blank);
    if (from >= size && text.compare(from - size, size, blank) == 0) {
      from -= size / 2;
      break;
    }
  }
  return std::vector<Splice>{{from, text.substr(from, end - from), ""}};
}

}  // namespace

SharedEntry HelixServerEntry(const std::vector<std::string>& command,
                             const std::vector<std::string>& extensions) {
  SharedEntry entry;
  entry.what = "the language server";
  entry.add = [command, extensions](const std::optional<std::string>& current, bool force,
                                    std::string* err) {
    return AddServer(current, command, extensions, force, err);
  };
  entry.take_out = TakeOutBlock;
  return entry;
}

}  // namespace qvx
