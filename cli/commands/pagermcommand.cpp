// initdat page rm: removes a page with its text and password.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

void definePageRm(CommandLine &line)
{
    line.setDescription(QStringLiteral("Remove a data page with its text and password."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
}

// The project and the page are checked (NeedsProject, NeedsPage).
int runPageRm(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    QString reason;
    if (!removePage(projectPath, pageName, &reason))
        return fail(reason);
    return ExitOk;
}
