-- Neovim's own omni-completion (vim.lsp.omnifunc, CTRL-X CTRL-O in Insert
-- mode) against the server, driven by neovim_test.py: for each typed start,
-- the words its menu offers and the line once the first one is taken. The
-- answers go to $QVX_RESULTS as JSON.
local cli, folder, results_path = os.getenv('QVX_CLI'), os.getenv('QVX_FOLDER'),
  os.getenv('QVX_RESULTS')
local results = {}

local function keys(text)
  return vim.api.nvim_replace_termcodes(text, true, false, true)
end

local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(folder .. '/test.bas'))
  local initialized = false
  local id = vim.lsp.start_client({
    name = 'qvxkeywords',
    cmd = { cli, '--folder', folder, 'lsp' },
    root_dir = folder,
    on_init = function() initialized = true end,
  })
  vim.lsp.buf_attach_client(0, id)
  assert(vim.wait(20000, function() return initialized end), 'no answer to initialize')
  vim.bo.omnifunc = 'v:lua.vim.lsp.omnifunc'
  vim.o.completeopt = 'menuone,noinsert'

  for _, typed in ipairs({ 'le', 'LE', 'Le', 'chr', '9li' }) do
    vim.api.nvim_buf_set_lines(0, 0, -1, false, { 'x = ' })
    local menu
    -- Insert mode goes on while the answer comes, until the menu shows:
    -- then its first word is taken, and Insert mode left.
    vim.api.nvim_create_autocmd('CompleteChanged', {
      once = true,
      callback = function()
        menu = {}
        for _, item in ipairs(vim.fn.complete_info({ 'items' }).items) do
          table.insert(menu, item.word)
        end
        vim.api.nvim_feedkeys(keys('<C-y><Esc>'), 'n', false)
      end,
    })
    local timer = vim.loop.new_timer()
    timer:start(20000, 0, vim.schedule_wrap(function()
      vim.api.nvim_feedkeys(keys('<Esc>'), 'n', false)
    end))
    vim.api.nvim_feedkeys(keys('A' .. typed .. '<C-x><C-o>'), 'x!', false)
    timer:close()
    assert(menu, 'no menu for ' .. typed)
    results[typed] = { menu = menu, line = vim.api.nvim_get_current_line() }
  end
  vim.lsp.stop_client(id)
end)
if not ok then results.error = tostring(err) end
local out = io.open(results_path, 'w')
out:write(vim.fn.json_encode(results))
out:close()
vim.cmd('qall!')
