#include "cli/commands/projectaccess.h"

#include "cli/platform/cliio.h"
#include "workflows/project/storereason.h"

#include <prjproject.h>

#include <QFileInfo>
#include <QStringList>

using namespace initdat;

namespace cli {

bool requireProject(const QString &projectPath)
{
    if (isPrjProject(projectPath))
        return true;
    if (!QFileInfo::exists(projectPath))
        fail(QStringLiteral("%1: no such project file").arg(projectPath));
    else
        fail(projectMessage(projectPath, storeReason(QStringLiteral("not a project file"))));
    return false;
}

bool requirePage(const QString &projectPath, const QString &pageName)
{
    const QStringList pages = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (pages.contains(pageName))
        return true;
    // An empty list may also mean that the store could not be read (a busy
    // project); then its reason is the one to show.
    const QString reason = prjLastError();
    if (pages.isEmpty() && !reason.isEmpty())
        fail(projectMessage(projectPath, reason));
    else
        fail(QStringLiteral("%1: no page named '%2'").arg(projectPath, pageName));
    return false;
}

} // namespace cli
