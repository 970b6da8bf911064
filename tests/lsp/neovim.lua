-- Neovim as the language server's client: the module given on the command line is attached to
-- tarnwell --lsp; what the editor shows (its diagnostics, a hover, the diagnostics after an edit
-- made in the buffer) is written to $OUT, one line each, for neovim.sh to compare.
local out, lines = os.getenv('OUT'), {}
local function say(line) table.insert(lines, line) end
local function finish()
  vim.fn.writefile(lines, out)
  vim.cmd('qa!')
end

local file = vim.api.nvim_buf_get_name(0)
local id = vim.lsp.start_client({
  name = 'tarnwell',
  cmd = { os.getenv('TARNWELL'), '--lsp' },
  root_dir = vim.fn.fnamemodify(file, ':h'),
})
vim.lsp.buf_attach_client(0, id)

local function diagnostics(what)
  if not vim.wait(20000, function() return #vim.diagnostic.get(0) > 0 end, 20) then
    say('timeout: no diagnostics ' .. what)
    return
  end
  local shown = vim.diagnostic.get(0)
  table.sort(shown, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
  for _, d in ipairs(shown) do
    local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code) or ''
    say(string.format('%s %d %s %s', what, d.lnum + 1, code, d.message))
  end
end

diagnostics('opened')
local answers = vim.lsp.buf_request_sync(0, 'textDocument/hover', {
  textDocument = { uri = vim.uri_from_bufnr(0) },
  position = { line = tonumber(os.getenv('HOVER_LINE')) - 1, character = 6 },
}, 20000)
for _, answer in pairs(answers or {}) do
  if answer.result then
    say('hover ' .. answer.result.contents.value:gsub('\n', ' | '))
  end
end

-- An edit in the buffer: the first line with a magic number written in constants.
local row = tonumber(os.getenv('EDIT_LINE')) - 1
local text = vim.api.nvim_buf_get_lines(0, row, row + 1, false)[1]
local from, to = text:find(os.getenv('EDIT_FROM'), 1, true)
vim.api.nvim_buf_set_text(0, row, from - 1, row, to, { os.getenv('EDIT_TO') })
-- The old findings stay until the new ones come: wait for one fewer.
local before = #vim.diagnostic.get(0)
vim.wait(20000, function() return #vim.diagnostic.get(0) == before - 1 end, 20)
diagnostics('edited')
finish()
