// initdat page list: the page names in project order.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

// Only PROJECT is registered; page list takes no NAME.
void definePageList(CommandLine &line)
{
    line.setDescription(QStringLiteral("Print the names of the project's data pages in project "
                                       "order, one per line."));
    addProjectArgument(line);
}

// The project is checked (NeedsProject).
int runPageList(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    QStringList pages;
    QString reason;
    // The reason from listPages is printed as it stands.
    if (!listPages(projectPath, &pages, &reason))
        return fail(reason);
    QString text;
    // Every name ends with a newline, so a project without pages prints nothing and still
    // succeeds.
    for (const QString &page : pages)
        text += page + QLatin1Char('\n');
    writeOut(text.toUtf8());
    return ExitOk;
}
