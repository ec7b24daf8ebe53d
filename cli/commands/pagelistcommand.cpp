// initdat page list: the page names in project order.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

int runPageList(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page list"),
                     QStringLiteral("Print the names of the project's data pages in project "
                                    "order, one per line."));
    addProjectArgument(line);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    if (!requireProject(projectPath))
        return ExitFailed;
    QStringList pages;
    QString reason;
    if (!listPages(projectPath, &pages, &reason))
        return fail(reason);
    QString text;
    for (const QString &page : pages)
        text += page + QLatin1Char('\n');
    writeOut(text.toUtf8());
    return ExitOk;
}
