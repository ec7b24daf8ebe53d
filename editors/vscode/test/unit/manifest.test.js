'use strict';
// The extension manifest against the project and the code that reads it.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');

const root = path.join(__dirname, '..', '..');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

test('the version is the project version', () => {
    const cmake = fs.readFileSync(path.join(root, '..', '..', 'CMakeLists.txt'), 'utf8');
    const found = /project\(\s*initdat\s+VERSION\s+([0-9.]+)/.exec(cmake);
    assert.ok(found, 'no project(initdat VERSION ...) in CMakeLists.txt');
    assert.equal(manifest.version, found[1]);
});

test('the grammar and the language configuration are those of the language', () => {
    const [language] = manifest.contributes.languages;
    const [grammar] = manifest.contributes.grammars;
    assert.equal(grammar.language, language.id);
    assert.ok(manifest.activationEvents.includes(`onLanguage:${language.id}`));
    const rules = JSON.parse(fs.readFileSync(path.join(root, grammar.path), 'utf8'));
    assert.equal(rules.scopeName, grammar.scopeName);
    const config = JSON.parse(fs.readFileSync(path.join(root, language.configuration), 'utf8'));
    assert.equal(config.comments.lineComment, '//');
});

test('every setting the extension reads is declared', () => {
    const source = fs.readFileSync(path.join(root, 'src', 'extension.js'), 'utf8');
    const declared = Object.keys(manifest.contributes.configuration.properties);
    const read = new Set();
    for (const m of source.matchAll(/config\.get\('([^']+)'\)/g))
        read.add(`initdat.${m[1]}`);
    for (const m of source.matchAll(/affectsConfiguration\('([^']+)'\)/g))
        read.add(m[1]);
    assert.ok(read.size > 0, 'no settings found in extension.js');
    for (const key of read)
        assert.ok(declared.includes(key), `${key} is read but not declared`);
    // The client reads the trace level under its own id.
    assert.ok(declared.includes('initdat.trace.server'));
    assert.match(source, /const clientId = 'initdat';/);
});

test('the restart command is declared and registered', () => {
    const source = fs.readFileSync(path.join(root, 'src', 'extension.js'), 'utf8');
    for (const { command } of manifest.contributes.commands)
        assert.ok(source.includes(`registerCommand('${command}'`), command);
});
