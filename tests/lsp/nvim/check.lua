-- Headless Neovim (0.7 and later) as the client of `initdat lsp`:
--   INITDAT=... WORKDIR=... RESULT=... nvim --headless -u NONE -c "luafile check.lua"
-- Builds an exported project whose page has multi-byte text before its
-- faulty tokens, opens the page, and checks that vim.diagnostic holds what
-- `initdat check --format json` reports (Neovim turns the server's UTF-16
-- columns into byte columns, so a wrong column shows here), that a hover
-- names the address range, that an edit made in the buffer reaches the
-- server as an incremental change, and that the server stops with code 0.
-- Writes "PASS" or "FAIL: reason" to RESULT and quits with 0 or 1.

local initdat = assert(os.getenv('INITDAT'), 'INITDAT is not set')
local workdir = assert(os.getenv('WORKDIR'), 'WORKDIR is not set')
local result_file = assert(os.getenv('RESULT'), 'RESULT is not set')

local PAGE = table.concat({
  '// Überblick 𝄞',
  "VB0 'é', 1.5.2",
  'VW10 16#1234, -5',
  'VB20 "𝄞x"\t1.5',
  '',
}, '\n')

local function finish(ok, message)
  local f = io.open(result_file, 'w')
  f:write((ok and 'PASS' or 'FAIL: ' .. message) .. '\n')
  f:close()
  vim.cmd(ok and 'qall!' or 'cquit!')
end

local function run(args, input)
  local out = vim.fn.system(args, input)
  return out, vim.v.shell_error
end

local function must(args, input)
  local out, code = run(args, input)
  if code ~= 0 then
    error(table.concat(args, ' ') .. ' exited ' .. code .. ': ' .. out)
  end
  return out
end

-- The export directory and the absolute path of its one page file.
local function make_project()
  local dir = workdir .. '/nvim'
  vim.fn.delete(dir, 'rf')
  vim.fn.mkdir(dir, 'p')
  local project = dir .. '/plant.idp'
  must({ initdat, 'new', project, '--plc', 'LARGE' })
  must({ initdat, 'page', 'add', project, 'DATA1' }, PAGE)
  must({ initdat, 'export', project, dir .. '/plant' })
  local pages = vim.fn.glob(dir .. '/plant/pages/*.txt', false, true)
  assert(#pages == 1, 'expected one page file, found ' .. #pages)
  return dir .. '/plant', pages[1]
end

-- check's diagnostics for PAGE as Neovim keeps them: 0-based lines and byte
-- columns, the end at the token's last byte or at the end of the line.
local function expected_diagnostics(export, page, lines)
  local out, code = run({ initdat, 'check', '--format', 'json', export })
  assert(code == 0 or code == 1, 'check exited ' .. code .. ': ' .. out)
  local report = vim.fn.json_decode(out)
  local list = {}
  for _, d in ipairs(report.diagnostics) do
    if vim.fn.fnamemodify(d.file, ':p') == page then
      local col = d.byteColumn - 1
      local end_col = #d.token > 0 and col + #d.token or #lines[d.line]
      table.insert(list, {
        lnum = d.line - 1,
        col = col,
        end_lnum = d.line - 1,
        end_col = end_col,
        code = d.code,
        message = d.message,
      })
    end
  end
  return list
end

local function actual_diagnostics(buf)
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    assert(d.severity == vim.diagnostic.severity.ERROR, 'severity ' .. tostring(d.severity))
    assert(d.source == 'initdat', 'source ' .. tostring(d.source))
    table.insert(list, {
      lnum = d.lnum,
      col = d.col,
      end_lnum = d.end_lnum,
      end_col = d.end_col,
      code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code),
      message = d.message,
    })
  end
  table.sort(list, function(a, b)
    return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
  end)
  return list
end

-- Waits until the buffer's diagnostics equal what check reports for the
-- page as it is on disk; fails with both lists otherwise.
local function expect_diagnostics(buf, export, page, what)
  local lines = vim.fn.readfile(page)
  local expected = expected_diagnostics(export, page, lines)
  assert(#expected > 0, 'check found nothing ' .. what)
  local same = function()
    return vim.deep_equal(actual_diagnostics(buf), expected)
  end
  if not vim.wait(10000, same, 50) then
    error(what .. ': diagnostics differ\n  check:  ' .. vim.inspect(expected)
      .. '\n  neovim: ' .. vim.inspect(actual_diagnostics(buf)))
  end
  return expected
end

local function hover_text(buf, line, character)
  local replies = vim.lsp.buf_request_sync(buf, 'textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    position = { line = line, character = character },
  }, 5000)
  assert(replies, 'no hover reply')
  for _, reply in pairs(replies) do
    assert(not reply.err, 'hover error: ' .. vim.inspect(reply.err))
    local contents = reply.result and reply.result.contents
    assert(contents, 'hover without contents')
    if type(contents) == 'string' then
      return contents
    end
    if contents.value then
      return contents.value
    end
    return table.concat(vim.tbl_map(function(c)
      return type(c) == 'string' and c or c.value
    end, contents), '\n')
  end
  error('no hover reply from the server')
end

local function main()
  local export, page = make_project()
  local exit_code
  local client_id = vim.lsp.start_client({
    name = 'initdat',
    cmd = { initdat, 'lsp' },
    root_dir = export,
    flags = { debounce_text_changes = 0 },
    on_exit = function(code)
      exit_code = code
    end,
  })
  assert(client_id, 'the server did not start')
  vim.cmd('edit ' .. vim.fn.fnameescape(page))
  local buf = vim.api.nvim_get_current_buf()
  assert(vim.lsp.buf_attach_client(buf, client_id), 'could not attach to the page')

  local before = expect_diagnostics(buf, export, page, 'after opening')
  assert(before[1].lnum == 1 and before[1].col == 10, 'check moved: ' .. vim.inspect(before[1]))

  local hover = hover_text(buf, 2, 1)
  assert(hover:find('VB10..VB13', 1, true), 'hover does not name VB10..VB13: ' .. hover)

  -- Replace 1.5.2 behind the two-byte character by 7; Neovim sends the
  -- change with a UTF-16 range, which the server must map onto its text.
  vim.api.nvim_buf_set_text(buf, 1, 10, 1, 15, { '7' })
  vim.cmd('silent write')
  local after = expect_diagnostics(buf, export, page, 'after the edit')
  assert(#after == #before - 1 and after[1].lnum == 3, 'the edit did not fix line 2: ' .. vim.inspect(after))

  vim.lsp.stop_client(client_id)
  if not vim.wait(5000, function()
    return exit_code ~= nil
  end, 50) then
    error('the server did not stop')
  end
  assert(exit_code == 0, 'the server ended with code ' .. tostring(exit_code))
end

local ok, err = pcall(main)
finish(ok, tostring(err))
