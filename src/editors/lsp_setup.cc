#include "editors/lsp_setup.h"

#include "editors/formats/completion_files.h"

namespace qvx {

namespace {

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

}  // namespace qvx
