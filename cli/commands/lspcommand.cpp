// initdat lsp: the language server for editors, over standard input and
// output.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"

#include "lsp/server/lspserver.h"

#include <unistd.h>

using namespace cli;

// runLsp parses its own arguments, so main's command table lists it with run only and no project
// check.
int runLsp(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("lsp"),
        QStringLiteral("Language server for data pages (Language Server Protocol 3.17 over "
                       "standard input and output): diagnostics as 'initdat check' gives them, "
                       "hover, completion, definition, references, document symbols, formatting "
                       "as 'initdat fmt' gives it, quick fixes and semantic tokens. A page file in "
                       "the pages folder of an exported project is checked with all pages of "
                       "that project; any other page file alone, with the PLC type of the "
                       "client's initializationOptions.plc (default: the largest V memory of the "
                       "built-in types). Editors start it; see docs/editors.md."));
    // The option is declared but never read: the server uses standard input and output whether or
    // not it is given.
    const QCommandLineOption stdioOption(
        QStringLiteral("stdio"),
        QStringLiteral("Talk over standard input and output (the default and only channel; "
                       "accepted because clients pass it)."));
    line.addOption(stdioOption);
    int exitCode = ExitOk;
    // A bad option or --help ends here with the parser's exit code, before the server starts.
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    // The command's exit code is whatever the server returns; it is handed the raw descriptors of
    // standard input and output.
    return lsp::runServer(STDIN_FILENO, STDOUT_FILENO);
}
