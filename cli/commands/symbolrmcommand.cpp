// initdat symbol rm: removes a global symbol.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

int runSymbolRm(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol rm"), QStringLiteral("Remove a global symbol."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Symbol name."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString name = line.argument(1);
    if (!requireProject(projectPath))
        return ExitFailed;
    QString reason;
    if (!removeSymbol(projectPath, name, &reason))
        return fail(reason);
    return ExitOk;
}
