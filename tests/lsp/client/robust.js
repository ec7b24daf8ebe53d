'use strict';
// `initdat lsp` under input no well-behaved client sends: broken frames,
// bodies that are not JSON or not UTF-8, requests out of order, a 10 MB
// document, and the two ways of ending. Each case runs in a server of its
// own; a server must never crash, hang, or stop answering well-formed
// requests after a malformed one it could step over.
//
//   node robust.js INITDAT

const assert = require('node:assert/strict');
const { RawServer, frame } = require('./rawserver');
const { withTimeout } = require('./lib');

const DOC = 'file:///robust/page.txt';
const PROBE_MS = 5000;
const LARGE_REPLY_MS = 10000;

// Sends a hover request for the top of DOC; returns its id.
function hover(server) {
  return server.request('textDocument/hover', { textDocument: { uri: DOC }, position: { line: 0, character: 0 } });
}

// A request that must be answered promptly, proving the server still works.
async function assertAnswers(server, what) {
  const id = hover(server);
  const reply = await server.reply(id, PROBE_MS).catch((error) => {
    throw new Error(`${what}: ${error.message}`);
  });
  assert.equal(reply.error, undefined, `${what}: ${JSON.stringify(reply)}`);
}

function errorReply(server, id, code, what) {
  return server
    .waitFor((m) => !m.method && m.error && m.id === id, PROBE_MS, what)
    .then((m) => {
      assert.equal(m.error.code, code, `${what}: ${JSON.stringify(m)}`);
      return m;
    });
}

async function initialized(server) {
  const reply = await server.initialize();
  assert.ok(reply.result?.capabilities, `initialize: ${JSON.stringify(reply)}`);
  server.notify('textDocument/didOpen', {
    textDocument: { uri: DOC, languageId: 'initdat', version: 1, text: 'VW10 16#1234, -5\n' },
  });
}

// A frame that the server can read but whose body is no request: it answers
// with CODE and an id of null, and goes on with the next request.
function badBody(body, code) {
  return async (server) => {
    await initialized(server);
    const from = server.messages.length;
    server.write(frame(body));
    const m = await server.waitFor((x) => !x.method && x.error, PROBE_MS, `an error reply to ${body}`, from);
    assert.equal(m.error.code, code, JSON.stringify(m));
    assert.equal(m.id, null, JSON.stringify(m));
    await assertAnswers(server, `after ${body}`);
  };
}

// A frame whose header the server cannot use: it may find the next frame
// and go on, or end with an error that says why; it must not crash, end as
// if all were well, or stay up without ever answering again (a client would
// wait for its replies forever).
function badHeader(bytes) {
  return async (server) => {
    await initialized(server);
    server.write(bytes);
    const id = hover(server);
    const answered = await server.reply(id, PROBE_MS).then(
      () => true,
      () => false,
    );
    if (answered) return;
    const exit = await withTimeout(server.exited, 1000, 'an answer to a later request or an exit').catch(() => {
      throw new Error(`neither answered a request sent after the broken frame within ${PROBE_MS} ms nor ended`);
    });
    assert.equal(exit.signal, null, `killed by ${exit.signal}`);
    assert.notEqual(exit.code, 0, 'ended with code 0 on a broken frame');
    const logged = server.messages.some((m) => m.method === 'window/logMessage' || m.method === 'window/showMessage');
    assert.ok(logged || /initdat: /.test(server.stderr()), 'ended without saying why');
  };
}

// A 10 MB document must not take the server away: a request sent right
// behind it is answered within LARGE_REPLY_MS, and the document gets its
// diagnostics (or an error) in the end.
async function largeDocument(server, text, expectLine) {
  await initialized(server);
  const uri = 'file:///robust/large.txt';
  const from = server.messages.length;
  const started = Date.now();
  server.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'initdat', version: 1, text } });
  const id = server.request('textDocument/hover', { textDocument: { uri: DOC }, position: { line: 0, character: 0 } });
  await server.reply(id, LARGE_REPLY_MS).catch(() => {
    const size = `${(text.length / 1e6).toFixed(1)} MB`;
    throw new Error(`no answer to a request sent after the ${size} didOpen within ${LARGE_REPLY_MS} ms`);
  });
  const replied = Date.now() - started;
  const m = await server.waitFor(
    (x) =>
      (x.method === 'textDocument/publishDiagnostics' && x.params.uri === uri) ||
      x.method === 'window/showMessage' ||
      (!x.method && x.error),
    30000,
    'diagnostics or an error for the large document',
    from,
  );
  if (m.method === 'textDocument/publishDiagnostics' && expectLine !== undefined) {
    const lines = m.params.diagnostics.map((d) => d.range.start.line);
    assert.ok(lines.includes(expectLine), `no diagnostic at line ${expectLine}: ${JSON.stringify(lines.slice(0, 5))}`);
  }
  console.log(`  reply after ${replied} ms, ${m.method ?? 'error reply'} after ${Date.now() - started} ms`);
}

function invalidUtf8Open(uri) {
  const head = Buffer.from(
    `{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"${uri}",` +
      '"languageId":"initdat","version":1,"text":"VB0 ',
    'utf8',
  );
  return Buffer.concat([head, Buffer.from([0xff, 0xfe, 0xc3, 0x28]), Buffer.from(' 1\\n"}}}', 'utf8')]);
}

// Requests whose parameters no editor would send: each gets a reply, a
// result or -32602, and the server goes on.
const ODD_PARAMS = [
  ['textDocument/hover', { textDocument: { uri: DOC }, position: { line: 99999, character: 99999 } }],
  ['textDocument/hover', { textDocument: { uri: DOC }, position: { line: -1, character: -5 } }],
  ['textDocument/hover', { textDocument: { uri: DOC }, position: { line: 0.5, character: 'x' } }],
  ['textDocument/hover', { textDocument: { uri: DOC } }],
  ['textDocument/hover', 'nonsense'],
  ['textDocument/hover', null],
  ['textDocument/completion', { textDocument: { uri: DOC }, position: { line: 0, character: 2147483647 } }],
  ['textDocument/definition', { textDocument: { uri: 'file:///not/open.txt' }, position: { line: 0, character: 0 } }],
  ['textDocument/formatting', { textDocument: { uri: 'file:///not/open.txt' }, options: {} }],
  [
    'textDocument/codeAction',
    {
      textDocument: { uri: DOC },
      range: { start: { line: 5, character: 0 }, end: { line: 0, character: 0 } },
      context: { diagnostics: [{ range: { start: { line: 1e9, character: 0 }, end: { line: 1e9, character: 1 } } }] },
    },
  ],
  ['textDocument/references', { textDocument: { uri: 'untitled:Untitled-1' }, position: { line: 0, character: 0 } }],
];

const CASES = {
  'requests with odd parameters: a result or -32602': async (server) => {
    await initialized(server);
    for (const [method, params] of ODD_PARAMS) {
      const what = `${method} ${JSON.stringify(params)}`;
      const reply = await server.reply(server.request(method, params)).catch((error) => {
        throw new Error(`${what}: ${error.message}`);
      });
      if (reply.error) assert.equal(reply.error.code, -32602, `${what}: ${JSON.stringify(reply)}`);
    }
    await assertAnswers(server, 'after requests with odd parameters');
  },
  'changes that do not fit the document: the server goes on': async (server) => {
    await initialized(server);
    const change = (uri, version, contentChanges) =>
      server.notify('textDocument/didChange', { textDocument: { uri, version }, contentChanges });
    change('file:///not/open.txt', 2, [{ text: 'VB0 1' }]);
    change(DOC, 2, [{ range: { start: { line: 7, character: 3 }, end: { line: 2, character: 0 } }, text: 'x' }]);
    change(DOC, 3, [{ range: { start: { line: 0, character: 0 } }, text: 'x' }]);
    change(DOC, 4, null);
    await assertAnswers(server, 'after changes that do not fit');
  },
  'request before initialize: -32002, then initialize works': async (server) => {
    const id = hover(server);
    await errorReply(server, id, -32002, 'hover before initialize');
    await initialized(server);
    await assertAnswers(server, 'after initialize');
  },
  'unknown request: -32601; unknown notification: ignored': async (server) => {
    await initialized(server);
    server.notify('initdat/noSuchNotification', {});
    const id = server.request('initdat/noSuchMethod', {});
    await errorReply(server, id, -32601, 'unknown method');
    await assertAnswers(server, 'after an unknown method');
    assert.deepEqual(
      server.messages.filter((m) => !m.method && m.error && m.error.code !== -32601),
      [],
      'an error reply to the unknown notification',
    );
  },
  'body that is not JSON: -32700': badBody('{"jsonrpc": "2.0", "id": 5, "method": ', -32700),
  'JSON number as body: -32600': badBody('42', -32600),
  'JSON string as body: -32600': badBody('"initialize"', -32600),
  'JSON null as body: -32600': badBody('null', -32600),
  'JSON array as body: -32600': badBody('[]', -32600),
  'object without jsonrpc or method: -32600': badBody('{"id": 7}', -32600),
  'header with Content-Type first and lower-case name': async (server) => {
    await initialized(server);
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', id: 9, method: 'shutdown' }));
    server.write(
      Buffer.concat([
        Buffer.from('Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n'),
        Buffer.from(`content-length: ${body.length}\r\n\r\n`),
        body,
      ]),
    );
    const reply = await server.reply(9);
    assert.equal(reply.error, undefined, JSON.stringify(reply));
  },
  'no Content-Length': badHeader(
    Buffer.from('Content-Type: application/json\r\n\r\n{"jsonrpc":"2.0","id":3,"method":"shutdown"}'),
  ),
  'Content-Length not a number': badHeader(Buffer.from('Content-Length: abc\r\n\r\n{}')),
  'Content-Length negative': badHeader(Buffer.from('Content-Length: -5\r\n\r\n{}')),
  'Content-Length beyond 64 bits': badHeader(Buffer.from('Content-Length: 99999999999999999999999\r\n\r\n{}')),
  'Content-Length of 4 GiB': badHeader(Buffer.from('Content-Length: 4294967296\r\n\r\n{}')),
  'Content-Length shorter than the body': badHeader(
    Buffer.from('Content-Length: 10\r\n\r\n{"jsonrpc":"2.0","id":3,"method":"shutdown"}'),
  ),
  'header line without a colon': badHeader(Buffer.from('Content-Length 2\r\n\r\n{}')),
  'invalid UTF-8 in a didOpen': async (server) => {
    await initialized(server);
    server.write(frame(invalidUtf8Open('file:///robust/bad-utf8.txt')));
    await assertAnswers(server, 'after invalid UTF-8 in a document');
    const errors = server.messages.filter((m) => !m.method && m.error);
    for (const e of errors) assert.equal(e.error.code, -32700, JSON.stringify(e));
  },
  'invalid UTF-8 in a request': async (server) => {
    await initialized(server);
    const body = Buffer.concat([
      Buffer.from('{"jsonrpc":"2.0","id":11,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///'),
      Buffer.from([0xc0, 0xaf, 0xff]),
      Buffer.from('"},"position":{"line":0,"character":0}}}'),
    ]);
    server.write(frame(body));
    const m = await server.waitFor((x) => !x.method && (x.id === 11 || x.id === null), PROBE_MS, 'a reply');
    if (m.id === null) assert.equal(m.error?.code, -32700, JSON.stringify(m));
    await assertAnswers(server, 'after invalid UTF-8 in a request');
  },
  '10 MB document of comments with one error at its end': (server) => {
    const filler = '// a comment line that takes some room on the page ........\n';
    const count = Math.ceil(10e6 / filler.length);
    return largeDocument(server, `${filler.repeat(count)}VB0 1.5.2\n`, count);
  },
  '10 MB document of errors on every line': (server) => largeDocument(server, 'x\n'.repeat(5e6)),
  '10 MB document assigning one byte on every line': (server) => largeDocument(server, 'VB0 1\n'.repeat(1.7e6)),
  'request after shutdown: -32600; exit then ends with 0': async (server) => {
    await initialized(server);
    const id = server.request('shutdown', null);
    const reply = await server.reply(id);
    assert.equal(reply.error, undefined, JSON.stringify(reply));
    const late = hover(server);
    await errorReply(server, late, -32600, 'hover after shutdown');
    server.notify('exit');
    assert.deepEqual(await withTimeout(server.exited, PROBE_MS, 'exit'), { code: 0, signal: null });
  },
  'exit without shutdown ends with 1': async (server) => {
    await initialized(server);
    server.notify('exit');
    assert.deepEqual(await withTimeout(server.exited, PROBE_MS, 'exit'), { code: 1, signal: null });
  },
  'end of input without exit: the server ends': async (server) => {
    await initialized(server);
    server.child.stdin.end();
    const exit = await withTimeout(server.exited, PROBE_MS, 'an exit at end of input');
    assert.equal(exit.signal, null);
  },
};

async function main() {
  const [initdat] = process.argv.slice(2);
  if (!initdat) {
    console.error('usage: node robust.js INITDAT');
    process.exit(2);
  }
  let passed = 0;
  let failed = 0;
  for (const [name, run] of Object.entries(CASES)) {
    const server = new RawServer(initdat);
    try {
      await run(server);
      assert.deepEqual(server.badFrames, [], 'malformed replies');
      passed += 1;
      console.log(`ok: ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL: ${name}: ${error.message.trim().replace(/\n+/g, ' | ')}`);
      const tail = server.stderr().trim().split('\n').slice(-5).join('\n    ');
      if (tail) console.log(`    stderr: ${tail}`);
    } finally {
      server.kill();
      await server.exited;
    }
  }
  console.log(`robust: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`robust: FAIL: ${error.stack || error}`);
  process.exit(1);
});
