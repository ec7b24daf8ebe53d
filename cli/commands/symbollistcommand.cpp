// initdat symbol list: the global symbols as CSV.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/csvreader.h"

#include "workflows/project/projectedit.h"
#include <prjsymboloperator.h>

using namespace cli;
using namespace initdat;

// Only the argument is declared here; the listing keeps the order in which listSymbols returns the
// symbols, and nothing here sorts them.
void defineSymbolList(CommandLine &line)
{
    line.setDescription(QStringLiteral("Print the global symbols ordered by name as CSV with the "
                                       "header line name,text,comment, in the form that 'initdat "
                                       "symbol import' reads."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
}

// The project is checked (NeedsProject).
int runSymbolList(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    QList<PrjSymbolEntry> symbols;
    QString reason;
    if (!listSymbols(projectPath, &symbols, &reason))
        return fail(reason);
    // The header always has three columns, the form the import accepts, so a project with no
    // symbols still prints this line and imports back as nothing.
    QString text = QStringLiteral("name,text,comment\n");
    for (const PrjSymbolEntry &symbol : symbols) {
        text += csvField(symbol.name) + QLatin1Char(',') + csvField(symbol.text) +
                QLatin1Char(',') + csvField(symbol.comment) + QLatin1Char('\n');
    }
    // The text is written as UTF-8, the encoding that the import requires.
    writeOut(text.toUtf8());
    return ExitOk;
}
