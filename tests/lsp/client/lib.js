'use strict';
// Shared pieces of the client scripts: starting `initdat lsp` behind a
// protocol connection, collecting published diagnostics, running
// `initdat check --format json`, building exported projects as fixtures, and
// turning check's diagnostics into the ranges a client should receive.

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const rpc = require('vscode-languageserver-protocol/node');
const { LspText, compileOffset } = require('./lines');

const KEEP_STDERR = 64 * 1024;

function fail(message) {
  throw new Error(message);
}

// Rejects with a message naming WHAT when PROMISE has not settled in MS.
function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function uriOf(file) {
  return pathToFileURL(path.resolve(file)).href;
}

// Runs initdat with ARGS; throws unless it exits with one of OK_CODES.
function run(initdat, args, { input, okCodes = [0], cwd } = {}) {
  const result = spawnSync(initdat, args, { input, cwd, maxBuffer: 256 * 1024 * 1024 });
  if (result.error) fail(`initdat ${args.join(' ')}: ${result.error.message}`);
  if (!okCodes.includes(result.status)) {
    fail(`initdat ${args.join(' ')} exited ${result.status}: ${result.stderr.toString()}`);
  }
  return result;
}

// The diagnostics of `initdat check --format json ARGS...`, grouped by the
// absolute path of their file, each group in the order check printed it.
function check(initdat, args) {
  const result = run(initdat, ['check', '--format', 'json', ...args], { okCodes: [0, 1] });
  const report = JSON.parse(result.stdout.toString('utf8'));
  if (!Array.isArray(report.diagnostics)) fail(`check ${args.join(' ')}: no diagnostics array`);
  const byFile = new Map();
  for (const d of report.diagnostics) {
    const key = path.resolve(d.file);
    if (!byFile.has(key)) byFile.set(key, []);
    byFile.get(key).push(d);
  }
  return byFile;
}

// What a client should receive for one diagnostic of check: check's line
// and UTF-16 column as a position of the document, the end the token's
// length further, or at the end of the line when check knows no token.
function expectedDiagnostic(d, text) {
  const doc = new LspText(text);
  const from = compileOffset(text, d.line, d.column);
  const start = doc.positionAt(from);
  const end = d.token.length > 0 ? doc.positionAt(from + d.token.length) : doc.lineEnd(start.line);
  return { range: { start, end }, severity: 1, source: 'initdat', code: d.code, message: d.message };
}

// The fields of a published diagnostic that the comparison looks at, in a
// fixed key order so that two of them compare as JSON text.
function comparable(d) {
  return {
    range: {
      start: { line: d.range?.start?.line, character: d.range?.start?.character },
      end: { line: d.range?.end?.line, character: d.range?.end?.character },
    },
    severity: d.severity,
    source: d.source,
    code: d.code,
    message: d.message,
  };
}

// Differences between the expected and the published diagnostics of one
// file, as readable lines; empty when they agree in content and order.
function diffDiagnostics(expected, actual) {
  const lines = [];
  const n = Math.max(expected.length, actual.length);
  for (let i = 0; i < n; ++i) {
    const e = expected[i] ? JSON.stringify(comparable(expected[i])) : '(none)';
    const a = actual[i] ? JSON.stringify(comparable(actual[i])) : '(none)';
    if (e !== a) lines.push(`  #${i}\n    check:  ${e}\n    server: ${a}`);
  }
  return lines;
}

// Applies TextEdits (non-overlapping, positions as the protocol counts
// them) to TEXT.
function applyEdits(text, edits) {
  const doc = new LspText(text);
  const sorted = edits
    .map((e) => ({ from: doc.offsetAt(e.range.start), to: doc.offsetAt(e.range.end), newText: e.newText }))
    .sort((a, b) => b.from - a.from || b.to - a.to);
  let out = text;
  let limit = Infinity;
  for (const e of sorted) {
    if (e.to > limit) fail(`overlapping text edits at offset ${e.from}`);
    out = out.slice(0, e.from) + e.newText + out.slice(e.to);
    limit = e.from;
  }
  return out;
}

// Creates PROJECT in DIR with PLC, SYMBOLS (CSV text or null) and PAGES
// ([{name, text}]) and exports it to DIR/NAME; returns the export directory
// and the page files in project order, read from its manifest.
function makeExport(initdat, dir, name, { plc = 'LARGE', plcVersion, symbols = null, pages }) {
  fs.mkdirSync(dir, { recursive: true });
  const project = path.join(dir, `${name}.idp`);
  const exportDir = path.join(dir, name);
  fs.rmSync(project, { force: true });
  fs.rmSync(exportDir, { recursive: true, force: true });
  const plcArgs = plcVersion === undefined ? ['--plc', plc] : ['--plc', plc, '--plc-version', plcVersion];
  run(initdat, ['new', project, ...plcArgs]);
  if (symbols !== null) {
    const csv = path.join(dir, `${name}.symbols.csv`);
    fs.writeFileSync(csv, symbols);
    run(initdat, ['symbol', 'import', project, csv]);
  }
  for (const page of pages) run(initdat, ['page', 'add', project, page.name], { input: page.text });
  run(initdat, ['export', project, exportDir]);
  return { exportDir, pageFiles: manifestPages(exportDir) };
}

// Absolute paths of the page files an export's manifest lists, in order.
function manifestPages(exportDir) {
  const manifest = fs.readFileSync(path.join(exportDir, 'initdat-manifest.txt'), 'utf8');
  const files = [];
  for (const line of manifest.split('\n')) {
    const m = /^page\s+"(?:[^"\\]|\\.)*"\s+file\s+"([^"]*)"/.exec(line);
    if (m) files.push(path.join(exportDir, m[1]));
  }
  return files;
}

// A running `initdat lsp` with a protocol connection to it. Every
// publishDiagnostics is kept per URI with a sequence number, so a caller can
// tell whether one arrived after a given point.
class Server {
  constructor(initdat, { cwd } = {}) {
    this.child = spawn(initdat, ['lsp'], { cwd, stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderrText = '';
    this.child.stderr.on('data', (chunk) => {
      this.stderrText = (this.stderrText + chunk.toString()).slice(-KEEP_STDERR);
    });
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    this.child.stdin.on('error', () => {});
    this.sequence = 0;
    this.published = new Map();
    this.conn = rpc.createProtocolConnection(
      new rpc.StreamMessageReader(this.child.stdout),
      new rpc.StreamMessageWriter(this.child.stdin),
    );
    this.conn.onNotification(rpc.PublishDiagnosticsNotification.type, (params) => {
      const entry = { seq: ++this.sequence, params };
      if (!this.published.has(params.uri)) this.published.set(params.uri, []);
      this.published.get(params.uri).push(entry);
    });
    // Requests a server may send to its client; answered as a plain client would.
    this.conn.onRequest(rpc.ConfigurationRequest.type, (params) => params.items.map(() => null));
    this.conn.onRequest(rpc.WorkDoneProgressCreateRequest.type, () => null);
    this.conn.onRequest(rpc.RegistrationRequest.type, () => null);
    this.conn.onError(() => {});
    this.conn.listen();
  }

  stderr() {
    return this.stderrText;
  }

  request(type, params, ms = 10000) {
    const name = typeof type === 'string' ? type : type.method;
    return withTimeout(this.conn.sendRequest(type, params), ms, `reply to ${name}`);
  }

  notify(type, params) {
    return this.conn.sendNotification(type, params);
  }

  async initialize(initializationOptions, rootUri = null) {
    const result = await this.request(rpc.InitializeRequest.type, {
      processId: process.pid,
      rootUri,
      capabilities: {
        general: { positionEncodings: ['utf-16'] },
        textDocument: {
          synchronization: { dynamicRegistration: false },
          publishDiagnostics: { relatedInformation: true, versionSupport: true },
          hover: { contentFormat: ['markdown', 'plaintext'] },
          completion: { completionItem: { snippetSupport: false } },
          codeAction: {
            codeActionLiteralSupport: { codeActionKind: { valueSet: ['quickfix'] } },
          },
        },
        workspace: { applyEdit: true, workspaceEdit: { documentChanges: true } },
      },
      initializationOptions,
    });
    await this.notify(rpc.InitializedNotification.type, {});
    return result;
  }

  open(file, text, version = 1) {
    return this.notify(rpc.DidOpenTextDocumentNotification.type, {
      textDocument: { uri: uriOf(file), languageId: 'initdat', version, text },
    });
  }

  close(file) {
    return this.notify(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri: uriOf(file) } });
  }

  // The last publishDiagnostics for URI, or undefined.
  latest(uri) {
    const list = this.published.get(uri);
    return list ? list[list.length - 1] : undefined;
  }

  // Resolves once the server has handled every message sent before: it
  // answers requests in order, after the notifications ahead of them.
  async roundTrip(uri) {
    await this.request(rpc.DocumentSymbolRequest.type, { textDocument: { uri } });
  }

  // The last diagnostics of every URI in URIS once the server has handled
  // what was sent so far; each URI must have had a publishDiagnostics with a
  // sequence number above AFTER (the server publishes only what changed, so
  // a caller passes the point before the first open of a new document).
  async settle(uris, after) {
    await this.roundTrip(uris[uris.length - 1]);
    const missing = uris.filter((u) => (this.latest(u)?.seq ?? 0) <= after);
    if (missing.length > 0) fail(`no publishDiagnostics for ${missing.join(', ')}`);
    return new Map(uris.map((u) => [u, this.latest(u).params.diagnostics]));
  }

  // The diagnostics last published for URI once the server has handled
  // what was sent so far (an edit that changes none publishes nothing).
  async current(uri) {
    await this.roundTrip(uri);
    const last = this.latest(uri);
    if (!last) fail(`no publishDiagnostics for ${uri}`);
    return last.params.diagnostics;
  }

  async shutdownAndExit(ms = 5000) {
    await this.request(rpc.ShutdownRequest.type, undefined, ms);
    await this.notify(rpc.ExitNotification.type);
    return withTimeout(this.exited, ms, 'server exit after shutdown and exit');
  }

  kill() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGKILL');
  }
}

module.exports = {
  Server,
  applyEdits,
  check,
  comparable,
  diffDiagnostics,
  expectedDiagnostic,
  fail,
  makeExport,
  manifestPages,
  rpc,
  run,
  uriOf,
  withTimeout,
};
