'use strict';
// One editing session against `initdat lsp`, as an editor runs it: open a
// page of an exported project that holds a syntax error, read its
// diagnostic, hover, complete, jump to a symbol's definition, format the
// page, fix the error with an incremental change, take the quick fix the
// server offers for the overlap that then shows, and see the diagnostics
// cleared; then shut down and exit with code 0.
//
//   node session.js INITDAT WORKDIR

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Server, applyEdits, check, comparable, expectedDiagnostic, makeExport, rpc, uriOf } = require('./lib');

const SOURCE = path.resolve(__dirname, '..', '..', '..');

// Line 3 (0-based) holds a syntax error; line 4 assigns VB2, which line 1
// already fills, an overlap that the compile reports only once no syntax
// error is left.
const PAGE = [
  '// Machine settings',
  'VB0 1, 2, 3',
  'VW10 16#1234,-5',
  'VB4 1.5.2',
  'VB2 7',
  'MotorSpeed 100',
  'VB20 MaxLevel',
  '',
].join('\n');

function step(name) {
  console.log(`session: ${name}`);
}

function hoverText(hover) {
  assert.ok(hover && hover.contents, `hover without contents: ${JSON.stringify(hover)}`);
  const parts = Array.isArray(hover.contents) ? hover.contents : [hover.contents];
  return parts.map((p) => (typeof p === 'string' ? p : p.value)).join('\n');
}

// The position of the first occurrence of NEEDLE in TEXT.
function positionOf(text, needle) {
  const lines = text.split('\n');
  for (let line = 0; line < lines.length; ++line) {
    const character = lines[line].indexOf(needle);
    if (character >= 0) return { line, character };
  }
  throw new Error(`"${needle}" is not in the page`);
}

// Edits of a WorkspaceEdit that apply to URI, in either of its two forms.
function editsFor(edit, uri) {
  if (edit.documentChanges) {
    return edit.documentChanges.filter((c) => c.textDocument?.uri === uri).flatMap((c) => c.edits);
  }
  return edit.changes?.[uri] ?? [];
}

class Document {
  constructor(server, file, text) {
    this.server = server;
    this.file = file;
    this.uri = uriOf(file);
    this.text = text;
    this.version = 1;
  }

  id() {
    return { uri: this.uri };
  }

  // Sends EDITS as one incremental didChange (last position first, so every
  // range is valid against the text the server holds at that point).
  async change(edits) {
    const ordered = [...edits].sort(
      (a, b) => b.range.start.line - a.range.start.line || b.range.start.character - a.range.start.character,
    );
    this.text = applyEdits(this.text, edits);
    this.version += 1;
    await this.server.notify(rpc.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: this.uri, version: this.version },
      contentChanges: ordered.map((e) => ({ range: e.range, text: e.newText })),
    });
  }

  // The diagnostics that hold after the last open or change, reduced to
  // the fields a client shows.
  async diagnostics() {
    return (await this.server.current(this.uri)).map(comparable);
  }

  // What check says about the page when it holds the editor's text.
  expectedFromCheck(initdat, exportDir) {
    fs.writeFileSync(this.file, this.text);
    return (check(initdat, [exportDir]).get(this.file) ?? []).map((d) => comparable(expectedDiagnostic(d, this.text)));
  }
}

function assertCapabilities(capabilities) {
  const sync = capabilities.textDocumentSync;
  assert.equal(sync.openClose, true);
  assert.equal(sync.change, rpc.TextDocumentSyncKind.Incremental);
  assert.equal(capabilities.positionEncoding ?? 'utf-16', 'utf-16');
  for (const provider of ['hoverProvider', 'definitionProvider', 'documentFormattingProvider', 'codeActionProvider']) {
    assert.ok(capabilities[provider], `${provider} is not announced`);
  }
  assert.ok(capabilities.completionProvider, 'completionProvider is not announced');
}

async function openWithError(server, doc) {
  step('didOpen a page with a syntax error');
  await server.open(doc.file, doc.text);
  const published = await doc.diagnostics();
  assert.deepEqual(published, [
    {
      range: { start: { line: 3, character: 4 }, end: { line: 3, character: 9 } },
      severity: 1,
      source: 'initdat',
      code: 2772,
      message: 'ERROR 2772:Illegal syntax for the Data Page entry.',
    },
  ]);
}

async function hoverCompleteDefine(server, doc, exportDir) {
  step('hover on a word assignment');
  const hover = await server.request(rpc.HoverRequest.type, {
    textDocument: doc.id(),
    position: { line: 2, character: 1 },
  });
  const text = hoverText(hover);
  assert.match(text, /VB10\s*\.\.\s*VB13/, `hover does not name the range: ${text}`);
  assert.match(text, /12\W*34\W*FF\W*FB/i, `hover does not show the bytes 12 34 FF FB: ${text}`);

  step('completion of a symbol name');
  const completion = await server.request(rpc.CompletionRequest.type, {
    textDocument: doc.id(),
    position: { line: 5, character: 2 },
  });
  const items = Array.isArray(completion) ? completion : completion?.items ?? [];
  const labels = items.map((i) => i.label);
  assert.ok(labels.includes('MotorSpeed'), `completion lacks MotorSpeed: ${JSON.stringify(labels)}`);
  const valueCompletion = await server.request(rpc.CompletionRequest.type, {
    textDocument: doc.id(),
    position: { line: 6, character: 5 },
  });
  const values = (Array.isArray(valueCompletion) ? valueCompletion : valueCompletion?.items ?? []).map((i) => i.label);
  assert.ok(values.includes('MaxLevel'), `completion of a value lacks MaxLevel: ${JSON.stringify(values)}`);

  step('definition of a symbol: its row of symbols.csv');
  const definition = await server.request(rpc.DefinitionRequest.type, {
    textDocument: doc.id(),
    position: { line: 5, character: 3 },
  });
  const locations = (Array.isArray(definition) ? definition : [definition]).map((l) => ({
    uri: l.uri ?? l.targetUri,
    range: l.range ?? l.targetSelectionRange,
  }));
  const symbolsCsv = path.join(exportDir, 'symbols.csv');
  const row = fs.readFileSync(symbolsCsv, 'utf8').split('\n').findIndex((l) => l.startsWith('MotorSpeed,'));
  assert.ok(row > 0, 'MotorSpeed is not in symbols.csv');
  assert.equal(locations.length, 1, `definition: ${JSON.stringify(definition)}`);
  assert.equal(locations[0].uri, uriOf(symbolsCsv));
  assert.equal(locations[0].range.start.line, row);
}

async function format(server, doc, initdat, exportDir) {
  step('formatting: canonical layout, same diagnostics, stable');
  const options = { tabSize: 4, insertSpaces: true };
  const before = doc.expectedFromCheck(initdat, exportDir).map((d) => [d.range.start.line, d.code, d.message]);
  const edits = await server.request(rpc.DocumentFormattingRequest.type, { textDocument: doc.id(), options });
  assert.ok(Array.isArray(edits) && edits.length > 0, `no formatting edits: ${JSON.stringify(edits)}`);
  await doc.change(edits);
  const lines = doc.text.split('\n');
  assert.ok(lines.includes('VW10    16#1234, -5'), `not in canonical layout:\n${doc.text}`);
  assert.ok(lines.includes('VB0    1, 2, 3'), `not in canonical layout:\n${doc.text}`);
  assert.equal(lines[0], '// Machine settings');
  const published = await doc.diagnostics();
  const after = doc.expectedFromCheck(initdat, exportDir);
  assert.deepEqual(
    after.map((d) => [d.range.start.line, d.code, d.message]),
    before,
    'the formatted page checks differently',
  );
  assert.deepEqual(published, after, 'diagnostics of the formatted page differ from check');
  const again = await server.request(rpc.DocumentFormattingRequest.type, { textDocument: doc.id(), options });
  assert.equal(applyEdits(doc.text, again ?? []), doc.text, 'formatting a formatted page changes it');
}

async function quickFix(server, doc, initdat, exportDir) {
  step('incremental change fixing the syntax error: the overlap shows');
  const at = positionOf(doc.text, '1.5.2');
  await doc.change([
    { range: { start: at, end: { line: at.line, character: at.character + 5 } }, newText: '4' },
  ]);
  const overlap = await doc.diagnostics();
  assert.deepEqual(overlap, doc.expectedFromCheck(initdat, exportDir));
  assert.deepEqual(
    overlap.map((d) => [d.range.start.line, d.code]),
    [
      [1, 2770],
      [4, 2770],
    ],
  );

  step('code action on the overlap: a move to a free address');
  const target = overlap[1];
  const actions = await server.request(rpc.CodeActionRequest.type, {
    textDocument: doc.id(),
    range: target.range,
    context: { diagnostics: [target], only: ['quickfix'] },
  });
  const moves = (actions ?? []).filter((a) => /^Move to VB\d+/.test(a.title ?? '') && a.edit);
  assert.ok(moves.length > 0, `no "Move to VBn" quick fix: ${JSON.stringify(actions)}`);
  const move = moves[0];
  assert.equal(move.kind, 'quickfix');
  const edits = editsFor(move.edit, doc.uri);
  assert.ok(edits.length > 0, `the quick fix edits nothing in the page: ${JSON.stringify(move.edit)}`);
  await doc.change(edits);
  const moved = move.title.match(/VB\d+/)[0];
  assert.match(doc.text.split('\n')[4], new RegExp(`^${moved}\\b`), `line 4 after the fix:\n${doc.text}`);

  step('diagnostics cleared');
  assert.deepEqual(await doc.diagnostics(), []);
  assert.deepEqual(doc.expectedFromCheck(initdat, exportDir), []);
}

async function main() {
  const [initdat, workdir] = process.argv.slice(2);
  if (!initdat || !workdir) {
    console.error('usage: node session.js INITDAT WORKDIR');
    process.exit(2);
  }
  const { exportDir, pageFiles } = makeExport(initdat, path.resolve(workdir, 'session'), 'plant', {
    plc: 'GENERIC',
    plcVersion: '65536',
    symbols: fs.readFileSync(path.join(SOURCE, 'examples', 'symbols.csv'), 'utf8'),
    pages: [
      { name: 'DATA1', text: PAGE },
      { name: 'DATA2', text: 'VB30 5\n' },
    ],
  });
  const server = new Server(initdat);
  try {
    step('initialize');
    const init = await server.initialize(undefined, uriOf(exportDir));
    assertCapabilities(init.capabilities);
    const doc = new Document(server, pageFiles[0], PAGE);
    await openWithError(server, doc);
    await hoverCompleteDefine(server, doc, exportDir);
    await format(server, doc, initdat, exportDir);
    await quickFix(server, doc, initdat, exportDir);
    step('shutdown and exit');
    const exit = await server.shutdownAndExit();
    assert.deepEqual(exit, { code: 0, signal: null });
  } catch (error) {
    console.log(`server stderr:\n${server.stderr()}`);
    throw error;
  } finally {
    server.kill();
  }
  console.log('session: PASS');
}

main().catch((error) => {
  console.log(`session: FAIL: ${error.stack || error}`);
  process.exit(1);
});
