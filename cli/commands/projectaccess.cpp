#include "cli/commands/projectaccess.h"

#include "cli/platform/cliio.h"
#include "workflows/project/projectedit.h"

namespace cli {

bool requireProject(const QString &projectPath)
{
    QString reason;
    if (initdat::checkProject(projectPath, &reason))
        return true;
    fail(reason);
    return false;
}

bool requirePage(const QString &projectPath, const QString &pageName)
{
    QString reason;
    if (initdat::checkPage(projectPath, pageName, &reason))
        return true;
    fail(reason);
    return false;
}

} // namespace cli
