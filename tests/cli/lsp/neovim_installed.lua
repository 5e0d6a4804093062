-- Neovim as the user starts it after `qvxkeywords-cli install neovim`: the
-- file type and the language server come from the files install wrote, not
-- from this script, which only waits for the client and asks it. The
-- answers go to $QVX_RESULTS as JSON.
local results = {}
local ok, err = pcall(function()
  results.filetype = vim.bo.filetype
  assert(vim.wait(20000, function()
    for _, client in pairs(vim.lsp.buf_get_clients(0)) do
      if client.initialized or client.server_capabilities then return true end
    end
    return false
  end, 50), 'no language server attached to the buffer')
  local answers = vim.lsp.buf_request_sync(0, 'textDocument/completion', {
    textDocument = { uri = vim.uri_from_bufnr(0) },
    position = { line = 0, character = 2 },
  }, 20000)
  for _, answer in pairs(answers or {}) do
    if answer.result then results.completion = answer.result end
  end
  vim.lsp.stop_client(vim.lsp.get_active_clients())
end)
if not ok then results.error = tostring(err) end
local out = io.open(os.getenv('QVX_RESULTS'), 'w')
out:write(vim.fn.json_encode(results))
out:close()
vim.cmd('qall!')
