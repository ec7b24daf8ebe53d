'use strict';
// The settings turned into the server's command line and initialization.

const test = require('node:test');
const assert = require('node:assert/strict');
const settings = require('../../src/settings');

const env = { home: '/home/ann', workspaceFolder: '/work/plant' };

test('the program named by initdat.path', () => {
    const cases = [
        [undefined, env, 'initdat'],
        ['', env, 'initdat'],
        ['   ', env, 'initdat'],
        [42, env, 'initdat'],
        [' /opt/initdat/bin/initdat ', env, '/opt/initdat/bin/initdat'],
        ['~/bin/initdat', env, '/home/ann/bin/initdat'],
        ['~', env, '/home/ann'],
        // Only a leading ~ followed by a slash is the home directory.
        ['~ann/bin/initdat', env, '~ann/bin/initdat'],
        ['/opt/~/initdat', env, '/opt/~/initdat'],
        ['${workspaceFolder}/build/bin/initdat', env, '/work/plant/build/bin/initdat'],
        ['${workspaceFolder}/a/${workspaceFolder}', env, '/work/plant/a//work/plant'],
        // Without a folder the text stays as written, so the failure names it.
        ['${workspaceFolder}/initdat', { home: '/home/ann' }, '${workspaceFolder}/initdat'],
        ['build/bin/initdat', env, 'build/bin/initdat'],
    ];
    for (const [configured, environment, expected] of cases)
        assert.equal(settings.serverProgram(configured, environment), expected, `${configured}`);
});

test('initialization options carry a PLC type only when one is set', () => {
    const cases = [
        [undefined, {}],
        ['', {}],
        ['  \t', {}],
        [null, {}],
        ['LARGE', { plc: 'LARGE' }],
        ['  GENERIC:65536 ', { plc: 'GENERIC:65536' }],
    ];
    for (const [plc, expected] of cases)
        assert.deepEqual(settings.initializationOptions(plc), expected, `${plc}`);
});

test('the server runs as "PROGRAM lsp" in the first workspace folder', () => {
    assert.deepEqual(settings.serverExecutable('~/bin/initdat', env), {
        command: '/home/ann/bin/initdat',
        args: ['lsp'],
        options: { cwd: '/work/plant' },
    });
    // Without a folder the editor's working directory stays; no transport is
    // named, so the client adds no argument of its own.
    const bare = settings.serverExecutable('', { home: '/home/ann' });
    assert.deepEqual(bare, { command: 'initdat', args: ['lsp'] });
});
