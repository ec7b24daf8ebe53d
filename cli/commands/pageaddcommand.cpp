// initdat page add: a new page at the end of the project.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/pagetextinput.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/project/pagename.h"
#include "workflows/project/projectedit.h"
#include "workflows/project/storereason.h"

using namespace cli;
using namespace initdat;

// The checks run cheapest first and stop at the first failure: the name's form, the project, a
// page of the same name, room for one more page, and only then the text, which may come from the
// terminal. Each failure prints one line.
int runPageAdd(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("page add"),
                     QStringLiteral("Add a new data page at the end of the project. Its text "
                                    "(UTF-8) is read from FILE, or from standard input until end "
                                    "of file when FILE is missing or '-', and stored byte for "
                                    "byte (line ends included; a leading byte order mark is "
                                    "dropped). A project holds at most 128 pages."));
    addProjectArgument(line);
    line.addArgument(QStringLiteral("NAME"), QStringLiteral("Name of the new page."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("File holding the page text."), true);
    int exitCode = ExitOk;
    // A false parse means the command ends here (help or a usage error), and parse has already set
    // exitCode.
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString pageName = line.argument(1);
    QString reason;
    // The name is checked before the project is opened, so a badly formed name is reported even
    // when the project file is missing.
    if (!checkNewPageName(pageName, &reason))
        return fail(QStringLiteral("page '%1': %2").arg(pageName, reason));
    if (!requireProject(projectPath))
        return ExitFailed;
    if (pageExists(projectPath, pageName))
        return fail(
            QStringLiteral("%1: a page named '%2' already exists").arg(projectPath, pageName));
    // A full project refuses the page before its text is read: nobody types
    // a page at the terminal only to have it refused.
    if (!checkRoomForPage(projectPath, &reason))
        return fail(reason);
    QString text;
    // FILE is optional; readPageText reads standard input when it is empty or '-'.
    if (!readPageText(line.argument(2), &text))
        return ExitFailed;
    // addPage gets the checked name and the decoded text, and its reason is printed as it stands.
    if (!addPage(projectPath, pageName, text, &reason))
        return fail(reason);
    return ExitOk;
}
