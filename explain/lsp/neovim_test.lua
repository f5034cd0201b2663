-- pexolin-explain --lsp in Neovim, as a user meets it: diagnostics on a
-- clean file, on an LF file until it is written with CR LF, hover, a quick
-- fix and a typo. Run by editors_test.sh, which makes the files in $TEST_DIR.
local server = os.getenv("PEXOLIN_EXPLAIN")
local dir = os.getenv("TEST_DIR")
local failures = {}
local published = {}  -- publishDiagnostics received, by buffer

local function check(ok, what)
  if not ok then table.insert(failures, what) end
end

-- Neovim 0.8 on has vim.lsp.start; Debian's 0.7 starts and attaches by hand.
local client_id
vim.api.nvim_create_autocmd({ "BufReadPost", "BufNewFile" }, {
  pattern = "*.in",
  callback = function(args)
    client_id = client_id or vim.lsp.start_client({
      name = "pexolin",
      cmd = { server, "--lsp" },
      root_dir = dir,
      flags = { debounce_text_changes = 20 },
      handlers = {
        ["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
          local buf = vim.uri_to_bufnr(result.uri)
          published[buf] = (published[buf] or 0) + 1
          vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
        end,
      },
    })
    vim.lsp.buf_attach_client(args.buf, client_id)
  end,
})

-- Opens `name` and waits for its first diagnostics.
local function open(name)
  vim.cmd("edit " .. dir .. "/" .. name)
  local buf = vim.api.nvim_get_current_buf()
  check(vim.wait(10000, function() return (published[buf] or 0) > 0 end, 10),
        name .. ": no diagnostics came")
  return buf
end

-- Waits until the diagnostics of `buf` fulfil `ok`.
local function wait_for(buf, ok, what)
  check(vim.wait(10000, function() return ok(vim.diagnostic.get(buf)) end, 10), what)
end

local function codes(diagnostics)
  local out = {}
  for _, d in ipairs(diagnostics) do table.insert(out, tostring(d.code or d.user_data.lsp.code)) end
  return table.concat(out, " ")
end

local function code_of(d)
  return d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
end

-- A clean file: no diagnostic.
local clean = open("clean.in")
check(#vim.diagnostic.get(clean) == 0, "clean.in has diagnostics: " .. codes(vim.diagnostic.get(clean)))

-- Hover on the selected cost of edge line 1, then on line 1.
local function hover(buf, line, col)
  vim.api.nvim_win_set_cursor(0, { line, col })
  local replies = vim.lsp.buf_request_sync(buf, "textDocument/hover",
                                          vim.lsp.util.make_position_params(), 5000)
  for _, reply in pairs(replies or {}) do
    if reply.result then return reply.result.contents.value end
  end
  return ""
end
local words = hover(clean, 2, 4)
check(words:find("selected cost (third number) of edge line 1: 9, allowed -32768..32767", 1, true),
      "hover on a cost: " .. words)
words = hover(clean, 1, 2)
check(words:find("answer: " .. os.getenv("ANSWER"), 1, true), "hover on line 1: " .. words)

-- A typo: an error appears on its token, and goes when it is mended.
vim.api.nvim_win_set_cursor(0, { 2, 4 })
vim.cmd("normal! ao")
wait_for(clean, function(d) return #d == 1 and d[1].severity == vim.diagnostic.severity.ERROR
  and d[1].lnum == 1 and d[1].col == 4 end, "the typo brought no error on it")
vim.cmd("normal! x")
wait_for(clean, function(d) return #d == 0 end, "the mended typo left diagnostics")

-- An LF file: the cause on line 1 and the stop; gone once written with CR LF.
local lf = open("lf.in")
wait_for(lf, function(d)
  local cause, stop = false, false
  for _, x in ipairs(d) do
    if code_of(x) == "lf-line-ends" and x.lnum == 0 and x.severity == vim.diagnostic.severity.WARN
      and x.message:find("fileformat=dos", 1, true) then cause = true end
    if x.severity == vim.diagnostic.severity.ERROR then stop = true end
  end
  return cause and stop
end, "lf.in: no LF cause on line 1 and stop: " .. codes(vim.diagnostic.get(lf)))
vim.cmd("set fileformat=dos")
vim.cmd("write")
wait_for(lf, function(d) return #d == 0 end,
         "lf.in written with CR LF still has: " .. codes(vim.diagnostic.get(lf)))

-- A Ctrl-Z inside a line: its quick fix removes it, and its diagnostic goes.
local mark = open("mark.in")
local line
for _, d in ipairs(vim.diagnostic.get(mark)) do
  if code_of(d) == "end-mark" then line = d.lnum end
end
check(line ~= nil, "mark.in: no end-mark diagnostic: " .. codes(vim.diagnostic.get(mark)))
if line then
  local params = vim.lsp.util.make_range_params()
  params.range = { start = { line = line, character = 0 }, ["end"] = { line = line, character = 0 } }
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(mark, line) }
  local replies = vim.lsp.buf_request_sync(mark, "textDocument/codeAction", params, 5000) or {}
  local applied = false
  for _, reply in pairs(replies) do
    for _, action in ipairs(reply.result or {}) do
      if action.kind == "quickfix" and not applied then
        vim.lsp.util.apply_workspace_edit(action.edit, "utf-16")
        applied = true
      end
    end
  end
  check(applied, "mark.in: no quick fix offered")
  wait_for(mark, function(d)
    for _, x in ipairs(d) do if code_of(x) == "end-mark" then return false end end
    return true
  end, "mark.in: the end-mark diagnostic stayed after the quick fix")
  check(not table.concat(vim.api.nvim_buf_get_lines(mark, 0, -1, false), "\n"):find("\26"),
        "mark.in: the Ctrl-Z is still there")
end

if #failures > 0 then
  io.stderr:write(table.concat(failures, "\n") .. "\n")
  vim.cmd("cquit 1")
end
vim.cmd("qall!")
