/*
 * Generates the Lua text of Neovim's ftplugin from the server's command line. Each argument
 * becomes an escaped Lua string in one table, which both branches of the script share.
 */
#include "editors/lsp_setup.h"

#include "editors/formats/completion_files.h"
#include "editors/formats/string_literal.h"

namespace qvx {

namespace {

// `text` as a Lua string literal: quotes, backslashes and control bytes
// escaped, every other byte as it is.
std::string LuaString(std::string_view text) { return QuotedLiteral(text, 10); }

}  // namespace

std::string WriteNeovimLspFtplugin(const std::vector<std::string>& command) {
  std::string cmd;
  for (const std::string& part : command) cmd += (cmd.empty() ? "" : ", ") + LuaString(part);
  // vim.lsp.start reuses a running client with the same name and root. The older branch does so by
  // hand: the script runs for each buffer, so the client's id is kept in a global, and a new
  // client starts only when that one is gone or stopped.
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
