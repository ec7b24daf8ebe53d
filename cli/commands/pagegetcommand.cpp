// initdat page get: a page's text exactly as stored.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

void definePageGet(CommandLine &line)
{
    line.setDescription(QStringLiteral("Print the text of a data page exactly as stored, with "
                                       "nothing added."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
}

// The project and the page are checked (NeedsProject, NeedsPage).
int runPageGet(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    QString text;
    QString reason;
    if (!readPage(projectPath, pageName, &text, &reason))
        return fail(reason);
    writeOut(text.toLocal8Bit());
    return ExitOk;
}
