'use strict';
// Documents reached by incremental edits: a seeded series of random
// didChange notifications (multi-byte and astral characters, CRLF, line
// feeds, ranges across lines, positions past the end of a line, several
// changes in one notification) is applied to a page; after each one the
// server's diagnostics must equal what check reports for the client's text.
// A server whose copy of the text drifts from the client's shows here.

const fs = require('node:fs');
const { applyEdits, check, diffDiagnostics, expectedDiagnostic, rpc, uriOf } = require('./lib');
const { LspText } = require('./lines');

// What an edit inserts: no lone carriage return (parity.js covers that).
const PIECES = [
  ...['𝄞', 'é', '日', "'日'", '"ab"', 'x', ' ', '\t', ',', ''],
  ...['1.5.2', '16#FF', 'VW0 1', 'VB20 7\n', '\n', '\r\n'],
];

// A small deterministic generator, so that a failing series can be replayed.
function generator(seed) {
  let state = seed;
  return (n) => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return state % n;
  };
}

// A random position of TEXT; now and then past the end of its line, never
// between the two halves of a surrogate pair.
function randomPosition(doc, random) {
  const line = random(doc.starts.length);
  const length = doc.ends[line] - doc.starts[line];
  if (random(10) === 0) return { line, character: length + 1 + random(3) };
  let character = random(length + 1);
  const code = doc.text.charCodeAt(doc.starts[line] + character);
  if (character > 0 && character < length && code >= 0xdc00 && code <= 0xdfff) character -= 1;
  return { line, character };
}

function randomChange(text, random) {
  const doc = new LspText(text);
  let a = randomPosition(doc, random);
  let b = randomPosition(doc, random);
  if (doc.offsetAt(a) > doc.offsetAt(b)) [a, b] = [b, a];
  return { range: { start: a, end: b }, text: PIECES[random(PIECES.length)] };
}

// Runs STEPS random edits on the first file of FIXTURE, open in SERVER with
// all its files; compares every file after each edit.
async function compareEdits(initdat, server, fixture, { seed, steps }, totals, report) {
  const texts = new Map(fixture.files.map((f) => [f, fs.readFileSync(f, 'utf8')]));
  for (const f of fixture.files) await server.open(f, texts.get(f));
  const edited = fixture.files[0];
  const random = generator(seed);
  for (let step = 1; step <= steps; ++step) {
    // One to three changes per notification, each against the text the
    // change before it left.
    const changes = [];
    let text = texts.get(edited);
    for (let n = 1 + random(3); n > 0; --n) {
      const change = randomChange(text, random);
      text = applyEdits(text, [{ range: change.range, newText: change.text }]);
      changes.push(change);
    }
    texts.set(edited, text);
    await server.notify(rpc.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: uriOf(edited), version: step + 1 },
      contentChanges: changes,
    });
    fs.writeFileSync(edited, text);
    const byFile = check(initdat, fixture.project ? [fixture.project] : fixture.files);
    let differs = false;
    for (const file of fixture.files) {
      const expected = (byFile.get(file) ?? []).map((d) => expectedDiagnostic(d, texts.get(file)));
      const diff = diffDiagnostics(expected, await server.current(uriOf(file)));
      totals.files += 1;
      totals.diagnostics += expected.length;
      if (diff.length === 0) continue;
      differs = true;
      totals.differences += diff.length;
      report(`DIFF ${fixture.name} (seed ${seed}) after edit ${step}: ${file}`);
      report(`  last changes: ${JSON.stringify(changes)}`);
      report(`  client text: ${JSON.stringify(texts.get(file))}`);
      for (const line of diff) report(line);
    }
    // After the first drift every later step differs too; one is enough.
    if (differs) break;
  }
  totals.fixtures += 1;
  for (const f of fixture.files) await server.close(f);
}

module.exports = { compareEdits };
