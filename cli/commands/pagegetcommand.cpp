// initdat page get: a page's text exactly as stored.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

int runPageGet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page get"),
                     QStringLiteral("Print the text of a data page exactly as stored, with "
                                    "nothing added."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    QString text;
    QString reason;
    if (!readPage(projectPath, pageName, &text, &reason))
        return fail(reason);
    writeOut(text.toLocal8Bit());
    return ExitOk;
}
