/*
 * Builds the merged text in memory and touches no file. The user's text is parsed only to look for
 * clashes; the result is its original bytes with a generated block appended, so comments and
 * layout survive. That result is parsed again before it is returned. Each refusal returns nullopt
 * with a reason in `problem`, which success leaves untouched.
 */
#include "editors/helix_languages.h"

#include <toml++/toml.h>

#include <exception>
#include <sstream>

#include "editors/lsp_setup.h"

namespace qvx {
namespace {

// The table `text` reads as, or nullopt with the parser's reason.
std::optional<toml::table> ParseToml(const std::string& text, std::string& error) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& parse_error) {
    error = std::string(parse_error.description());
    return std::nullopt;
  }
}

std::optional<std::string> Merge(const std::string& user_part,
                                 const std::vector<std::string>& command,
                                 std::string_view extension, std::string& problem) {
  // The user's part must be TOML and leave the server and the language to us.
  std::string error;
  std::optional<toml::table> user = ParseToml(user_part, error);
  if (!user) {
    problem = "it is not TOML (" + error + ")";
    return std::nullopt;
  }
  if ((*user)["language-server"][kLanguageServerName]) {
    problem = "it defines the language server \"qvxkeywords\" itself";
    return std::nullopt;
  }
  // as_array() gives null when "language" is absent or no array, so the search is skipped. Entries
  // that are not tables, or whose name is not a string, match nothing.
  if (const toml::array* languages = (*user)["language"].as_array()) {
    for (const toml::node& language : *languages) {
      const toml::table* table = language.as_table();
      if (table &&
          (*table)["name"].value<std::string>() == std::optional<std::string>("qvxbasic")) {
        problem = "it defines the language \"qvxbasic\" itself";
        return std::nullopt;
      }
    }
  }
  toml::array args;
  // Starts at 1 because the program goes into "command": {"prog", "--x"} gives command "prog" and
  // args ["--x"].
  for (std::size_t i = 1; i < command.size(); ++i) args.push_back(command[i]);
  toml::table server{{"command", command.empty() ? std::string() : command.front()},
                     {"args", std::move(args)}};
  toml::table language{{"name", "qvxbasic"},
                       {"scope", "source.qvxbasic"},
                       {"file-types", toml::array{std::string(extension)}},
                       {"language-servers", toml::array{kLanguageServerName}}};
  std::ostringstream block;
  block << kHelixBlockBegin << "\n";
  // Streaming a table prints only its keys and values, so the header lines are written by hand.
  block << "[language-server." << kLanguageServerName << "]\n" << server << "\n\n";
  block << "[[language]]\n" << language << "\n";
  block << kHelixBlockEnd << "\n";
  std::string merged = user_part;
  // Both "a = 1" and "a = 1\n" end up as "a = 1\n\n" before the block; empty text gets no blank
  // line.
  if (!merged.empty() && merged.back() != '\n') merged += '\n';
  if (!merged.empty()) merged += '\n';
  merged += block.str();
  // The whole must still read as TOML, with the language and its server.
  const std::optional<toml::table> check = ParseToml(merged, error);
  // Catches clashes the earlier lookups pass, such as an inline `language-server = {}`, which TOML
  // does not let a later header extend.
  if (!check || !(*check)["language-server"][kLanguageServerName]) {
    problem = "the server's entry does not fit into it";
    return std::nullopt;
  }
  return merged;
}

}  // namespace

std::optional<std::string> MergeHelixLanguages(const std::string& user_part,
                                               const std::vector<std::string>& command,
                                               std::string_view extension, std::string& problem) {
  // Nothing thrown leaves the library.
  try {
    return Merge(user_part, command, extension, problem);
  } catch (const std::exception& exception) {
    problem = std::string("cannot merge into it: ") + exception.what();
    return std::nullopt;
  }
}

}  // namespace qvx
