// initdat page set: a new text for an existing page.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

using namespace cli;
using namespace initdat;

void definePageSet(CommandLine &line)
{
    line.setDescription(QStringLiteral("Replace the text of an existing data page; the page keeps "
                                       "its place and password. The text (UTF-8) is read from "
                                       "FILE, or from standard input when FILE is missing or "
                                       "'-'."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the page."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("File holding the page text."), true);
}

// The project and the page are checked (NeedsProject, NeedsPage) before the
// text is read: nobody types a page at the terminal only to have it refused.
int runPageSet(const CommandLine &line)
{
    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    QString text;
    if (!readPageText(line.argument(2), &text))
        return ExitFailed;
    QString reason;
    if (!setPageText(projectPath, pageName, text, &reason))
        return fail(reason);
    return ExitOk;
}
