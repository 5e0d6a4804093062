#include "editors/lsp_setup.h"

#include <nlohmann/json.hpp>

#include "editors/completion_files.h"
#include "editors/helix_languages.h"

namespace qvx {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kKateServer[] = "qvxbasic";
constexpr char kKateMode[] = "^QVX Basic$";

// `text` as a Lua string literal: quotes, backslashes and control bytes
// escaped, every other byte as it is.
std::string LuaString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\" + std::to_string(byte / 100) + std::to_string(byte / 10 % 10) +
             std::to_string(byte % 10);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Whether `command` starts this program: its first element's file name.
bool IsOurCommand(const Json& command) {
  if (!command.is_array() || command.empty() || !command[0].is_string()) return false;
  const std::string program = command[0].get<std::string>();
  const std::size_t slash = program.rfind('/');
  return program.substr(slash == std::string::npos ? 0 : slash + 1) == "qvxkeywords-cli";
}

std::optional<Json> ParseObject(const std::string& text) {
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// The text between the markers of our block, and where it begins and ends
// (the end behind its last line's line feed).
struct Block {
  std::size_t begin = std::string::npos;
  std::size_t end = std::string::npos;
};

Block FindHelixBlock(const std::string& text) {
  Block block;
  const std::size_t begin = text.find(kHelixBlockBegin);
  if (begin == std::string::npos || (begin > 0 && text[begin - 1] != '\n')) return block;
  const std::size_t end = text.find(kHelixBlockEnd, begin);
  if (end == std::string::npos) return block;
  block.begin = begin;
  const std::size_t eol = text.find('\n', end);
  block.end = eol == std::string::npos ? text.size() : eol + 1;
  return block;
}

// The file without our block, and without the blank line install put in
// front of it.
std::string UserPart(const std::string& text) {
  const Block block = FindHelixBlock(text);
  if (block.begin == std::string::npos) return text;
  std::string rest = text.substr(0, block.begin);
  if (rest.ends_with("\n\n")) rest.pop_back();
  return rest + text.substr(block.end);
}

}  // namespace

std::string WriteNeovimLspFtplugin(const std::vector<std::string>& command) {
  std::string cmd;
  for (const std::string& part : command) cmd += (cmd.empty() ? "" : ", ") + LuaString(part);
  return std::string("-- ") + kEditorFileStamp +
         ": starts its language server for QVX Basic buffers.\n"
         "local cmd = { " +
         cmd +
         " }\n"
         "if vim.lsp.start then\n"
         "  vim.lsp.start({ name = '" +
         kLanguageServerName +
         "', cmd = cmd })\n"
         "else\n"
         "  -- Neovim 0.7: one client, started once, attached to each buffer.\n"
         "  local id = vim.g.qvxkeywords_lsp_client\n"
         "  if not id or not vim.lsp.get_client_by_id(id) or "
         "vim.lsp.get_client_by_id(id).is_stopped() then\n"
         "    id = vim.lsp.start_client({ name = '" +
         kLanguageServerName +
         "', cmd = cmd })\n"
         "    vim.g.qvxkeywords_lsp_client = id\n"
         "  end\n"
         "  if id then vim.lsp.buf_attach_client(0, id) end\n"
         "end\n";
}

std::optional<std::string> AddKateLspServer(const std::optional<std::string>& current,
                                            const std::vector<std::string>& command,
                                            std::string& problem) {
  Json settings = Json::object();
  if (current) {
    std::optional<Json> parsed = ParseObject(*current);
    if (!parsed) {
      problem = "it is not a JSON object";
      return std::nullopt;
    }
    settings = std::move(*parsed);
  }
  Json& servers = settings["servers"];
  if (servers.is_null()) servers = Json::object();
  if (!servers.is_object()) {
    problem = "its \"servers\" is not an object";
    return std::nullopt;
  }
  if (servers.contains(kKateServer) &&
      !(servers[kKateServer].is_object() &&
        IsOurCommand(servers[kKateServer].value("command", Json())))) {
    problem = "its server \"qvxbasic\" is the user's own";
    return std::nullopt;
  }
  servers[kKateServer] = Json{{"command", command}, {"highlightingModeRegex", kKateMode}};
  return settings.dump(4) + "\n";
}

std::optional<std::string> RemoveKateLspServer(const std::string& current) {
  std::optional<Json> settings = ParseObject(current);
  if (!settings || !settings->contains("servers")) return std::nullopt;
  Json& servers = (*settings)["servers"];
  if (!servers.is_object() || !servers.contains(kKateServer) || !servers[kKateServer].is_object() ||
      !IsOurCommand(servers[kKateServer].value("command", Json()))) {
    return std::nullopt;
  }
  servers.erase(kKateServer);
  if (servers.empty() && settings->size() == 1) return std::string();
  return settings->dump(4) + "\n";
}

std::optional<std::string> AddHelixLanguageServer(const std::optional<std::string>& current,
                                                  const std::vector<std::string>& command,
                                                  std::string_view extension,
                                                  std::string& problem) {
  return MergeHelixLanguages(UserPart(current.value_or("")), command, extension, problem);
}

std::optional<std::string> RemoveHelixLanguageServer(const std::string& current) {
  if (FindHelixBlock(current).begin == std::string::npos) return std::nullopt;
  std::string rest = UserPart(current);
  if (rest.find_first_not_of(" \t\r\n") == std::string::npos) return std::string();
  return rest;
}

}  // namespace qvx
