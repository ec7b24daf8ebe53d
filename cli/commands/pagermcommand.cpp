// initdat page rm: removes a page with its text and password.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

int runPageRm(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page rm"),
                     QStringLiteral("Remove a data page with its text and password."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    QString reason;
    if (!removePage(projectPath, pageName, &reason))
        return fail(reason);
    return ExitOk;
}
