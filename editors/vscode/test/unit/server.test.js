'use strict';
// The extension's settings against a real `initdat lsp`: the command line the
// extension builds starts a server that answers, and the PLC type setting
// reaches it as initializationOptions.plc. Needs INITDAT, the initdat program
// to run (scripts/vscode-check.sh passes it on); skipped without it.

const test = require('node:test');
const assert = require('node:assert/strict');
const cp = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const rpc = require('vscode-jsonrpc/node');
const settings = require('../../src/settings');

const program = process.env.INITDAT;
const skip = program ? false : 'INITDAT names no initdat program';
const timeoutMs = 20000;

// Starts the server as the extension would for these settings, opens one
// document and returns the diagnostics of its first publication.
async function diagnosticsFor(plcSetting, text) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'initdat-ext-'));
    // The server starts in the workspace folder: a path is made absolute first.
    const configured = program.includes('/') ? path.resolve(program) : program;
    const executable = settings.serverExecutable(configured, {
        home: os.homedir(),
        workspaceFolder: folder,
    });
    const server = cp.spawn(executable.command, executable.args, executable.options);
    const stderr = [];
    server.stderr.on('data', (chunk) => stderr.push(chunk));
    const connection = rpc.createMessageConnection(
        new rpc.StreamMessageReader(server.stdout),
        new rpc.StreamMessageWriter(server.stdin)
    );
    const uri = `file://${folder}/page.idpage`;
    const published = new Promise((resolve) => {
        connection.onNotification('textDocument/publishDiagnostics', (params) => {
            if (params.uri === uri)
                resolve(params.diagnostics);
        });
    });
    connection.listen();
    try {
        const result = await connection.sendRequest('initialize', {
            processId: process.pid,
            rootUri: `file://${folder}`,
            capabilities: {},
            initializationOptions: settings.initializationOptions(plcSetting),
        });
        assert.ok(result.capabilities, 'initialize answered without capabilities');
        await connection.sendNotification('initialized', {});
        await connection.sendNotification('textDocument/didOpen', {
            textDocument: { uri, languageId: 'initdat-page', version: 1, text },
        });
        let timer;
        const timeout = new Promise((_, reject) => {
            timer = setTimeout(() => reject(new Error('no diagnostics')), timeoutMs);
        });
        const diagnostics = await Promise.race([published, timeout]).finally(() =>
            clearTimeout(timer)
        );
        await connection.sendRequest('shutdown');
        await connection.sendNotification('exit');
        return diagnostics;
    } catch (error) {
        throw new Error(`${error.message}; server said: ${Buffer.concat(stderr)}`);
    } finally {
        connection.dispose();
        server.kill();
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

test('the PLC type setting decides which addresses a page may use', { skip }, async () => {
    // VB20 lies beyond a V memory of 16 bytes, inside that of the default.
    const cases = [
        ['GENERIC:16', [2771]],
        ['  GENERIC:16  ', [2771]],
        ['', []],
        ['LARGE', []],
    ];
    for (const [plc, codes] of cases) {
        const diagnostics = await diagnosticsFor(plc, 'VB20 1\n');
        assert.deepEqual(
            diagnostics.map((d) => Number(d.code)),
            codes,
            `plc "${plc}": ${JSON.stringify(diagnostics)}`
        );
    }
});

test('diagnostics of a page without a PLC type setting', { skip }, async () => {
    const diagnostics = await diagnosticsFor('', 'VB0 1, 2\nVB1 256 // too wide\nVW10 Missing\n');
    assert.deepEqual(
        diagnostics.map((d) => [d.range.start.line + 1, Number(d.code)]),
        [
            [2, 2773],
            [3, 2779],
        ]
    );
});
