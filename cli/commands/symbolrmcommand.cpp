// initdat symbol rm: removes a global symbol.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

void defineSymbolRm(CommandLine &line)
{
    line.setDescription(QStringLiteral("Remove a global symbol."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Symbol name."));
}

// The project is checked (NeedsProject).
int runSymbolRm(const CommandLine &line)
{
    // The name is passed on as typed, with no name check here; a refusal of any kind comes back
    // from removeSymbol as the printed reason.
    const QString projectPath = line.argument(0);
    const QString name = line.argument(1);
    QString reason;
    if (!removeSymbol(projectPath, name, &reason))
        return fail(reason);
    return ExitOk;
}
