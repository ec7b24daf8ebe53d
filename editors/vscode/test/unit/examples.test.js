'use strict';
// The grammar over the project's example pages, which compile without an
// error: none of their tokens may be marked invalid, and every line that
// holds values starts with an address or a symbol.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');

const root = path.join(__dirname, '..', '..');
// The tokenizer that the grammar tests run on, from the test tool's own
// dependencies.
const toolDir = path.dirname(require.resolve('vscode-tmgrammar-test/package.json'));
const textmate = require(require.resolve('vscode-textmate', { paths: [toolDir] }));
const onigPath = require.resolve('vscode-oniguruma', { paths: [toolDir] });
const oniguruma = require(onigPath);

async function loadGrammar() {
    const wasm = fs.readFileSync(path.join(path.dirname(onigPath), 'onig.wasm'));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.length));
    const file = path.join(root, 'syntaxes', 'initdat-page.tmLanguage.json');
    const registry = new textmate.Registry({
        onigLib: Promise.resolve({
            createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
            createOnigString: (text) => new oniguruma.OnigString(text),
        }),
        loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file),
    });
    return registry.loadGrammar('source.initdat-page');
}

test('the example pages have no invalid token', async () => {
    const grammar = await loadGrammar();
    const dir = path.join(root, '..', '..', 'examples', 'pages');
    const pages = fs.readdirSync(dir).filter((name) => name.endsWith('.txt'));
    assert.ok(pages.length > 0, `no pages in ${dir}`);
    for (const page of pages) {
        const lines = fs.readFileSync(path.join(dir, page), 'utf8').split(/\r?\n/);
        let stack = textmate.INITIAL;
        lines.forEach((line, index) => {
            const where = `${page}:${index + 1}`;
            const { tokens, ruleStack } = grammar.tokenizeLine(line, stack);
            stack = ruleStack;
            for (const token of tokens) {
                const invalid = token.scopes.find((scope) => scope.startsWith('invalid.'));
                assert.equal(invalid, undefined, `${where}: ${line.slice(token.startIndex, token.endIndex)}`);
            }
            const first = tokens.find((t) => line.slice(t.startIndex, t.endIndex).trim() !== '');
            if (!first || first.scopes.some((s) => s.startsWith('comment.')))
                return;
            const target = first.scopes[first.scopes.length - 1];
            assert.match(target, /^variable\.other\.(address|symbol)\./, where);
        });
    }
});
