-- Neovim's own LSP client on a QVX Basic file, driven by neovim_test.py:
-- completion, hover and go to definition, then a source changed on disk and the new keyword
-- completed without a restart. The answers go to $QVX_RESULTS as JSON.
local cli, folder, results_path = os.getenv('QVX_CLI'), os.getenv('QVX_FOLDER'),
  os.getenv('QVX_RESULTS')
local results = { logs = {} }

local function finish()
  local out = io.open(results_path, 'w')
  out:write(vim.fn.json_encode(results))
  out:close()
  vim.cmd('qall!')
end

local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(folder .. '/test.bas'))
  vim.bo.filetype = 'qvxbasic'
  local initialized, exit_code = false, nil
  local id = vim.lsp.start_client({
    name = 'qvxkeywords',
    cmd = { cli, '--folder', folder, 'lsp' },
    root_dir = folder,
    on_init = function() initialized = true end,
    on_exit = function(code) exit_code = code end,
    handlers = {
      ['window/logMessage'] = function(_, result)
        table.insert(results.logs, result.message)
      end,
    },
  })
  vim.lsp.buf_attach_client(0, id)
  assert(vim.wait(20000, function() return initialized end), 'no answer to initialize')

  local uri = vim.uri_from_bufnr(0)
  local function ask(method, line, character)
    local answers = vim.lsp.buf_request_sync(0, method, {
      textDocument = { uri = uri },
      position = { line = line, character = character },
    }, 20000)
    assert(answers and answers[id], 'no answer to ' .. method)
    assert(not answers[id].err, vim.inspect(answers[id].err))
    return answers[id].result
  end
  results.completion = ask('textDocument/completion', 0, 14)
  results.hover = ask('textDocument/hover', 2, 4)

  -- Go to definition through Neovim's own handler: one place is jumped to,
  -- two fill the quickfix list.
  local test_buffer = vim.api.nvim_get_current_buf()
  vim.api.nvim_win_set_cursor(0, { 3, 4 })  -- on GOTO; rows count from 1
  vim.lsp.buf.definition()
  assert(vim.wait(20000, function()
    return vim.api.nvim_buf_get_name(0):find('Commands.ino', 1, true) ~= nil
  end), 'no jump to the definition')
  results.definition = { file = vim.api.nvim_buf_get_name(0),
                         line = vim.api.nvim_win_get_cursor(0)[1] }
  vim.api.nvim_set_current_buf(test_buffer)
  vim.fn.setqflist({}, 'r')
  vim.api.nvim_win_set_cursor(0, { 4, 1 })  -- on PRINT
  vim.lsp.buf.definition()
  assert(vim.wait(20000, function() return #vim.fn.getqflist() > 0 end), 'no list of places')
  results.definitions = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(results.definitions, { file = vim.api.nvim_buf_get_name(item.bufnr),
                                        line = item.lnum })
  end
  vim.cmd('cclose')
  vim.api.nvim_set_current_buf(test_buffer)
  results.before = ask('textDocument/completion', 1, 2)

  -- A new command in the commands source, written as unpacking writes it.
  local commands = folder .. '/Basic-master/QVX4179Basic/Commands.ino'
  local file = io.open(commands, 'rb')
  local text = file:read('*a')
  file:close()
  file = io.open(commands .. '.new', 'wb')
  file:write(text .. '\n  if (Param0 == "ZEBRA") { return true; }\n')
  file:close()
  assert(os.rename(commands .. '.new', commands))
  assert(vim.wait(20000, function()
    for _, message in ipairs(results.logs) do
      if message:find('read again', 1, true) then return true end
    end
    return false
  end), 'no word of the change')
  results.after = ask('textDocument/completion', 1, 2)

  vim.lsp.stop_client(id)
  assert(vim.wait(20000, function() return exit_code ~= nil end), 'the server did not end')
  results.exit_code = exit_code
end)
if not ok then results.error = tostring(err) end
finish()
