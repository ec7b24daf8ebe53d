'use strict';
// Starts `initdat lsp` for data page files and restarts it when the settings
// that shape it change.

const os = require('os');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const settings = require('./settings');

const clientId = 'initdat';
const clientName = 'initdat';

let client;
let outputChannel;

function firstWorkspaceFolder() {
    const folders = vscode.workspace.workspaceFolders;
    return folders && folders.length > 0 ? folders[0].uri.fsPath : undefined;
}

function createClient() {
    const config = vscode.workspace.getConfiguration('initdat');
    const env = { home: os.homedir(), workspaceFolder: firstWorkspaceFolder() };
    const executable = settings.serverExecutable(config.get('path'), env);
    const clientOptions = {
        documentSelector: [
            { scheme: 'file', language: 'initdat-page' },
            { scheme: 'untitled', language: 'initdat-page' },
        ],
        initializationOptions: settings.initializationOptions(config.get('plc')),
        outputChannel,
    };
    return {
        command: executable.command,
        client: new LanguageClient(clientId, clientName, executable, clientOptions),
    };
}

function reportStartFailure(command, error) {
    const reason = error && error.message ? error.message : String(error);
    vscode.window.showErrorMessage(
        `initdat: cannot start "${command} lsp": ${reason}. ` +
            'Set "initdat.path" to the initdat program.'
    );
}

async function startClient() {
    const created = createClient();
    client = created.client;
    try {
        await client.start();
    } catch (error) {
        // A program that cannot be run, or a server that refuses to
        // initialize: the client wrote the details to the output channel;
        // the notice says which setting names the program.
        outputChannel.appendLine(`initdat: the language server did not start: ${error}`);
        reportStartFailure(created.command, error);
    }
}

async function stopClient() {
    if (!client)
        return;
    const running = client;
    client = undefined;
    try {
        await running.stop();
    } catch (error) {
        outputChannel.appendLine(`initdat: stopping the language server: ${error}`);
    }
}

// Restarts run one after the other, so that settings changed in quick
// succession never leave two servers running.
let restarts = Promise.resolve();

function restartClient() {
    restarts = restarts.then(async () => {
        await stopClient();
        await startClient();
    });
    return restarts;
}

async function activate(context) {
    outputChannel = vscode.window.createOutputChannel(clientName);
    context.subscriptions.push(outputChannel);
    context.subscriptions.push(
        vscode.commands.registerCommand('initdat.restartServer', restartClient)
    );
    context.subscriptions.push(
        vscode.workspace.onDidChangeConfiguration((event) => {
            // The trace level is read by the running client itself; the
            // program and the PLC type take a new server.
            if (
                event.affectsConfiguration('initdat.path') ||
                event.affectsConfiguration('initdat.plc')
            )
                restartClient();
        })
    );
    await startClient();
}

function deactivate() {
    return restarts.then(stopClient);
}

module.exports = { activate, deactivate };
