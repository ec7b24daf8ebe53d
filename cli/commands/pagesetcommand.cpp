// initdat page set: a new text for an existing page.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

int runPageSet(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page set"),
                     QStringLiteral("Replace the text of an existing data page; the page keeps "
                                    "its place and password. The text (UTF-8) is read from "
                                    "FILE, or from standard input when FILE is missing or '-'."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("File holding the page text."), true);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    if (!requireProject(projectPath) || !requirePage(projectPath, pageName))
        return ExitFailed;
    QString text;
    if (!readPageText(line.argument(2), &text))
        return ExitFailed;
    QString reason;
    if (!setPageText(projectPath, pageName, text, &reason))
        return fail(reason);
    return ExitOk;
}
