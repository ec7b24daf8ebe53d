'use strict';
// The server and `initdat check --format json` must agree on every file: the
// same messages and codes at the same lines, UTF-16 columns and token
// lengths, in the same order. The fixtures: the example pages, every line of
// the line fuzzer's corpus as a page, generated pages for every error the
// compile reports (overlaps within and across pages, addresses beyond V
// memory for several PLC types, multi-byte UTF-8 and tabs before a token,
// CRLF, a lone carriage return, a byte order mark), exported projects, and
// pages reached by random incremental edits. Every loose page is also
// formatted through the server: the result must check the same and stay as
// it is when formatted again.
//
//   node parity.js INITDAT WORKDIR
//
// Prints the number of fixtures, files and diagnostics compared; exits 1 on
// any difference, showing it, or when the fixtures no longer produce every
// error number they are meant to.

const fs = require('node:fs');
const path = require('node:path');
const { compareEdits } = require('./editing');
const { compareFormatting } = require('./formatting');
const {
  Server,
  check,
  diffDiagnostics,
  expectedDiagnostic,
  fail,
  makeExport,
  uriOf,
} = require('./lib');

const SOURCE = path.resolve(__dirname, '..', '..', '..');
const BATCH = 40;

// Page texts checked alone, each with the error it is built to show.
const LOOSE_CASES = {
  'syntax-bad-real': 'VB1 1.5.2\n',
  'syntax-bad-prefix': 'XB0 1\n',
  'address-without-values': 'VB0\n',
  'double-comma': 'VB0 1,,2\n',
  'syntax-open-string': 'VB0 "abc\n',
  'syntax-bad-escape': 'VB0 "a$Zb"\n',
  'address-beyond-v': 'VB70000 1\n',
  'address-bytes-past-end': 'VB65535 1, 2\n',
  'address-dword-past-end': 'VD65534 1\n',
  'address-string-past-end': 'VB65530 "abcdefghij"\n',
  'size-byte': 'VB0 256\n',
  'size-word': 'VW0 70000\n',
  'size-real-at-word': 'VW0 1.5\n',
  'size-real-overflow': 'VD0 3.5E38\n',
  'size-string-at-word': 'VW0 "ab"\n',
  'string-256': `VB0 "${'a'.repeat(256)}"\n`,
  'string-255-then-error': `VB0 "${'b'.repeat(255)}" 1.5.2\n`,
  'symbol-as-value': 'VB0 Foo\n',
  'symbol-as-address': 'Speed 1\n',
  'overlap-same-page': 'VW0 1\nVB1 2\n',
  'overlap-three-lines': 'VD0 1\nVB1 2\nVW2 3\n',
  'overlap-hidden-by-syntax': 'VW0 1\nVB1 2\nVB9 1.5.2\n',
  'utf8-two-byte-before-token': "VB0 'é', 1.5.2\n",
  'utf8-astral-before-token': 'VB10 "𝄞x"\t1.5\n',
  'utf8-cjk-comments': '// 日本語のコメント\nVB0 1 // 注釈\nVB1 1.5.2 // 𝄞\n',
  'utf8-token-itself': 'VB0 é\n',
  'utf8-first-token': '€ VB0 1\n',
  'utf8-astral-string-too-long': `VB0 "${'𝄞'.repeat(130)}"\n`,
  tabs: '\tVB0\t1,\t2\t1.5.2\n\t\tVW4\t70000\n',
  crlf: 'VB0 1\r\nVB1 1.5.2\r\nVW2 70000\r\n',
  'lone-carriage-return': 'VB0 1\rVB1 1.5.2\nVB2 1.5.2\n',
  'byte-order-mark': '\uFEFFVB0 1.5.2\n',
  'no-final-newline': 'VB0 1\nVB1 1.5.2',
  empty: '',
  'comments-only': '// nothing\n\n   \n',
  clean: 'VB0 1, 2, 3\nVW10 16#1234, -5\nVD20 1.5 -2.0E-4 +INF\nVB40 "text$N"\n',
  'every-error': [
    'VB0 1.5.2',
    'VW2 70000',
    `VB10 "${'c'.repeat(300)}"`,
    'VB20 Nope',
    'VB70000 1',
    'VW30 1',
    'VB31 2',
  ].join('\n'),
  'long-line': `VB0 ${Array.from({ length: 2000 }, (_, i) => i % 256).join(', ')} 1.5.2\n`,
};

// Page texts for servers started with a PLC type of their own.
const PLC_CASES = {
  BASIC: {
    'basic-beyond-v': 'VB2048 1\n',
    'basic-bytes-past-end': 'VB2047 1, 2\n',
    'basic-word-at-end': 'VW2047 1\n',
    'basic-large-address': 'VB0 1\nVB5000 2\n',
  },
  'GENERIC:100': {
    'generic-bytes-past-end': 'VB99 1, 2\n',
    'generic-beyond-v': 'VB100 1\n',
    'generic-clean': 'VB0 1\nVB99 2\n',
  },
};

const SYMBOLS = 'name,text,comment\nSpeed,VW100,Set point\nLimit,16#64,\n';

// Exported projects: all their pages are opened and checked as one project.
function projectCases() {
  const examplePages = fs
    .readFileSync(path.join(SOURCE, 'examples', 'pages.txt'), 'utf8')
    .split('\n')
    .filter((f) => f.trim() !== '')
    .map((f) => ({
      name: f.replace(/\.txt$/, ''),
      text: fs.readFileSync(path.join(SOURCE, 'examples', 'pages', f), 'utf8'),
    }));
  const exampleSymbols = fs.readFileSync(path.join(SOURCE, 'examples', 'symbols.csv'), 'utf8');
  return {
    example: { plc: 'GENERIC', plcVersion: '65536', symbols: exampleSymbols, pages: examplePages },
    'example-with-errors': {
      plc: 'GENERIC',
      plcVersion: '65536',
      symbols: exampleSymbols,
      pages: [...examplePages, { name: 'Broken', text: 'VB500 NoSuchSymbol\nVB501 1.5.2\n' }],
    },
    'overlap-across-pages': {
      pages: [
        { name: 'A', text: 'VW0 1\nVD100 1\n' },
        { name: 'B', text: '// b\nVB1 2\n' },
        { name: 'C', text: 'VB103 5\nVB200 1\n' },
      ],
    },
    'overlap-hidden-by-other-page': {
      pages: [
        { name: 'A', text: 'VW0 1\n' },
        { name: 'B', text: 'VB1 2\n' },
        { name: 'C', text: 'VB10 1.5.2\n' },
      ],
    },
    symbols: {
      symbols: SYMBOLS,
      pages: [{ name: 'S', text: 'Speed 1500\nVW0 Limit\nVB2 Nope\nNope2 1\n' }],
    },
    'basic-project': {
      plc: 'BASIC',
      pages: [
        { name: 'One', text: 'VB2047 1, 2\n' },
        { name: 'Two', text: 'VB2000 1\n' },
      ],
    },
    'utf8-and-tabs': {
      pages: [
        { name: '日本', text: '// ü€𝄞\n\tVB0\t"𝄞é"\t1.5.2\n' },
        { name: 'Recipe A', text: "VB10 'ä', 300\r\n" },
      ],
    },
    'large-addresses': { pages: [{ name: 'L', text: 'VB5000 1\n' }] },
  };
}

function writePage(file, text) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return file;
}

// One fixture per loose page; its check arguments are the file alone.
function looseFixtures(workdir) {
  const fixtures = [];
  const loose = path.join(workdir, 'loose');
  for (const [name, text] of Object.entries(LOOSE_CASES)) {
    fixtures.push({ name, files: [writePage(path.join(loose, `${name}.txt`), text)] });
  }
  for (const f of ['DATA1.txt', 'DATA2.txt']) {
    const text = fs.readFileSync(path.join(SOURCE, 'examples', 'pages', f), 'utf8');
    fixtures.push({ name: `examples/${f}`, files: [writePage(path.join(loose, 'examples', f), text)] });
  }
  // Fuzz inputs that are not UTF-8 cannot travel in a document; their
  // undecodable bytes become U+FFFD both on disk and in the editor.
  const corpus = path.join(SOURCE, 'fuzz', 'corpus', 'line');
  for (const f of fs.readdirSync(corpus).sort()) {
    const text = fs.readFileSync(path.join(corpus, f)).toString('utf8');
    fixtures.push({ name: `fuzz/${f}`, files: [writePage(path.join(loose, 'fuzz', `${f}.txt`), text)] });
  }
  return fixtures;
}

function plcFixtures(workdir, plc) {
  return Object.entries(PLC_CASES[plc]).map(([name, text]) => ({
    name: `${plc}/${name}`,
    checkArgs: ['--plc', plc],
    files: [writePage(path.join(workdir, 'loose-plc', plc.replace(':', '-'), `${name}.txt`), text)],
  }));
}

function projectFixtures(initdat, workdir, names) {
  const cases = projectCases();
  return names.map((name) => {
    const { exportDir, pageFiles } = makeExport(initdat, path.join(workdir, 'projects'), name, cases[name]);
    return { name: `project/${name}`, project: exportDir, files: pageFiles };
  });
}

// Opens the files of a group of fixtures in SERVER, waits for their
// diagnostics and compares them with check's; closes them again.
async function compareGroup(initdat, server, fixtures, totals) {
  const files = fixtures.flatMap((f) => f.files);
  // Editors drop a byte order mark when they read a file, and check counts
  // columns behind it: the document holds the text without it.
  const texts = new Map(files.map((f) => [f, fs.readFileSync(f, 'utf8').replace(/^\uFEFF/, '')]));
  const after = server.sequence;
  for (const f of files) await server.open(f, texts.get(f));
  const published = await server.settle(files.map(uriOf), after);
  for (const fixture of fixtures) {
    const args = fixture.project ? [fixture.project] : [...(fixture.checkArgs ?? []), ...fixture.files];
    const byFile = check(initdat, args);
    for (const file of fixture.files) {
      const found = byFile.get(file) ?? [];
      for (const d of found) totals.codes.add(d.code);
      for (const d of found) if (d.column !== d.byteColumn) totals.wideColumns += 1;
      const expected = found.map((d) => expectedDiagnostic(d, texts.get(file)));
      const actual = published.get(uriOf(file));
      const diff = diffDiagnostics(expected, actual);
      totals.files += 1;
      totals.diagnostics += expected.length;
      if (diff.length === 0) continue;
      totals.differences += diff.length;
      console.log(`DIFF ${fixture.name}: ${path.relative(totals.workdir, file)}`);
      for (const line of diff) console.log(line);
    }
    totals.fixtures += 1;
  }
  for (const f of files) await server.close(f);
}

// Fixtures that random incremental edits reach: a loose page with
// multi-byte text and CRLF, and the first page of a project whose pages
// overlap.
function editFixtures(initdat, workdir) {
  const text = "// 𝄞é日\nVB10 \"𝄞x\"\t1.5\r\nVB0 'é', 1.5.2\nVW4 7\n";
  const loose = [1, 2, 3].map((seed) => ({
    name: `edits/loose-${seed}`,
    files: [writePage(path.join(workdir, 'edits', `loose-${seed}.txt`), text)],
    edits: { seed, steps: 120 },
  }));
  const project = projectCases()['overlap-across-pages'];
  const { exportDir, pageFiles } = makeExport(initdat, path.join(workdir, 'edits'), 'project', project);
  return [...loose, { name: 'edits/project', project: exportDir, files: pageFiles, edits: { seed: 4, steps: 120 } }];
}

async function runServer(initdat, initializationOptions, fixtures, totals) {
  const server = new Server(initdat);
  try {
    await server.initialize(initializationOptions);
    const loose = fixtures.filter((f) => !f.project && !f.edits);
    for (let i = 0; i < loose.length; i += BATCH) {
      await compareGroup(initdat, server, loose.slice(i, i + BATCH), totals);
    }
    for (const fixture of fixtures.filter((f) => f.project && !f.edits)) {
      await compareGroup(initdat, server, [fixture], totals);
    }
    for (const fixture of fixtures.filter((f) => f.edits)) {
      await compareEdits(initdat, server, fixture, fixture.edits, totals, (line) => console.log(line));
    }
    const scratch = path.join(totals.workdir, 'formatting');
    await compareFormatting(initdat, server, loose, scratch, totals, (line) => console.log(line));
    const exit = await server.shutdownAndExit();
    if (exit.code !== 0) fail(`server exited with ${JSON.stringify(exit)}`);
  } catch (error) {
    console.log(`server stderr:\n${server.stderr()}`);
    throw error;
  } finally {
    server.kill();
  }
}

async function main() {
  const [initdat, workdir] = process.argv.slice(2);
  if (!initdat || !workdir) {
    console.error('usage: node parity.js INITDAT WORKDIR');
    process.exit(2);
  }
  const root = path.resolve(workdir, 'parity');
  fs.rmSync(root, { recursive: true, force: true });
  const totals = {
    workdir: root,
    fixtures: 0,
    files: 0,
    diagnostics: 0,
    differences: 0,
    formatted: 0,
    wideColumns: 0,
    codes: new Set(),
  };
  const projects = Object.keys(projectCases());
  await runServer(
    initdat,
    undefined,
    [...looseFixtures(root), ...projectFixtures(initdat, root, projects), ...editFixtures(initdat, root)],
    totals,
  );
  // A server for another PLC type: loose pages follow it, an exported
  // project keeps the PLC type of its manifest.
  await runServer(
    initdat,
    { plc: 'BASIC' },
    [...plcFixtures(root, 'BASIC'), ...projectFixtures(initdat, path.join(root, 'basic'), ['large-addresses'])],
    totals,
  );
  await runServer(initdat, { plc: 'GENERIC:100' }, plcFixtures(root, 'GENERIC:100'), totals);

  console.log(
    `parity: ${totals.fixtures} fixtures, ${totals.files} files, ${totals.diagnostics} diagnostics compared, ` +
      `${totals.formatted} pages formatted, ${totals.differences} differences`,
  );
  const missing = [2770, 2771, 2772, 2773, 2774, 2779].filter((c) => !totals.codes.has(c));
  if (missing.length > 0) {
    console.log(`FAIL: the fixtures no longer produce ERROR ${missing.join(', ')}`);
    process.exit(1);
  }
  if (totals.wideColumns === 0) {
    console.log('FAIL: no diagnostic has multi-byte text before its token');
    process.exit(1);
  }
  process.exit(totals.differences === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
