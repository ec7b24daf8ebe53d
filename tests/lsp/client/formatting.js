'use strict';
// Formatting through the server, applied as a client applies TextEdits,
// must leave a page with the same errors on the same lines (check before and
// after), and formatting the result again must change nothing.

const fs = require('node:fs');
const path = require('node:path');
const { applyEdits, check, rpc, uriOf } = require('./lib');

const OPTIONS = { tabSize: 4, insertSpaces: true };

function errorsOf(initdat, file, text) {
  fs.writeFileSync(file, text);
  return JSON.stringify((check(initdat, [file]).get(file) ?? []).map((d) => [d.line, d.code, d.message]));
}

async function format(server, uri) {
  return (await server.request(rpc.DocumentFormattingRequest.type, { textDocument: { uri }, options: OPTIONS })) ?? [];
}

// Formats every file of FIXTURES (loose pages) in SERVER; SCRATCH is a
// directory for the texts that check reads.
async function compareFormatting(initdat, server, fixtures, scratch, totals, report) {
  fs.mkdirSync(scratch, { recursive: true });
  const before = path.join(scratch, 'before.txt');
  const after = path.join(scratch, 'after.txt');
  for (const fixture of fixtures) {
    const file = fixture.files[0];
    const uri = uriOf(file);
    const text = fs.readFileSync(file, 'utf8').replace(/^\uFEFF/, '');
    await server.open(file, text);
    const formatted = applyEdits(text, await format(server, uri));
    await server.notify(rpc.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: 2 },
      contentChanges: [{ text: formatted }],
    });
    const again = applyEdits(formatted, await format(server, uri));
    await server.close(file);
    totals.formatted += 1;
    const errorsBefore = errorsOf(initdat, before, text);
    const errorsAfter = errorsOf(initdat, after, formatted);
    if (errorsBefore === errorsAfter && again === formatted) continue;
    totals.differences += 1;
    report(`FORMAT ${fixture.name}: ${path.relative(totals.workdir, file)}`);
    report(`  text:      ${JSON.stringify(text).slice(0, 300)}`);
    report(`  formatted: ${JSON.stringify(formatted).slice(0, 300)}`);
    if (errorsBefore !== errorsAfter) report(`  errors ${errorsBefore} became ${errorsAfter}`);
    if (again !== formatted) report(`  formatted again: ${JSON.stringify(again).slice(0, 300)}`);
  }
}

module.exports = { compareFormatting };
