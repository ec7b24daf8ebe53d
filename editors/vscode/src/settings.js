'use strict';
// Turns the extension's settings into the command that starts the language
// server and the options it is initialized with. Kept free of the editor's
// API so that it runs under plain Node in the tests.

const path = require('path');

const defaultProgram = 'initdat';

// The program named by `initdat.path`: blank means `initdat` from PATH; a
// leading `~` is the home directory and `${workspaceFolder}` the first
// workspace folder. A relative path with a slash is taken from the first
// workspace folder, the working directory the server is started in; a bare
// name is looked up in PATH.
function serverProgram(configured, env) {
    let program = typeof configured === 'string' ? configured.trim() : '';
    if (program === '')
        return defaultProgram;
    if (program === '~' || program.startsWith('~/'))
        program = path.join(env.home, program.slice(1));
    if (env.workspaceFolder)
        program = program.split('${workspaceFolder}').join(env.workspaceFolder);
    return program;
}

// What the server is initialized with: the PLC type for page files outside an
// exported project, only when one is set, so that a blank setting leaves the
// server's own default in force.
function initializationOptions(plc) {
    const value = typeof plc === 'string' ? plc.trim() : '';
    return value === '' ? {} : { plc: value };
}

// The executable as the language client takes it. No transport is named:
// the client would then add a `--stdio` argument, and `initdat lsp` talks
// over its standard streams without one.
function serverExecutable(configuredPath, env) {
    const executable = { command: serverProgram(configuredPath, env), args: ['lsp'] };
    if (env.workspaceFolder)
        executable.options = { cwd: env.workspaceFolder };
    return executable;
}

module.exports = { serverProgram, initializationOptions, serverExecutable };
