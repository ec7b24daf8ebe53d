/*
 * Checks a project path and a page name against the project store before a command touches them,
 * and builds one-line messages for the store's failures. requireProject and requirePage print
 * their reason through fail themselves, so a caller only returns ExitFailed; storeReason and
 * projectMessage shape a reason taken from prjLastError.
 */
#include "cli/projectaccess.h"

#include "cli/cliio.h"

#include <prjproject.h>

#include <QFileInfo>
#include <QStringList>

namespace cli {

bool requireProject(const QString &projectPath)
{
    if (isPrjProject(projectPath))
        return true;
    // A missing file gets its own message; an existing file that is not a project gets the store's
    // reason, or "not a project file" when the store gives none.
    if (!QFileInfo::exists(projectPath))
        fail(QStringLiteral("%1: no such project file").arg(projectPath));
    else
        fail(projectMessage(projectPath, storeReason(QStringLiteral("not a project file"))));
    return false;
}

bool pageExists(const QString &projectPath, const QString &pageName)
{
    return getPrjObjectChildren(projectPath, PrjInitDataPages).contains(pageName);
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

QString storeReason(const QString &fallback)
{
    const QString reason = prjLastError();
    return reason.isEmpty() ? fallback : reason;
}

QString projectMessage(const QString &projectPath, const QString &reason)
{
    const QString spaced = QLatin1Char(' ') + projectPath;
    // Example: for path p.idp, "cannot create project p.idp: busy" contains " p.idp:" and is
    // returned as it is, while "locked" becomes "p.idp: locked"; an empty path returns the reason
    // unchanged.
    if (projectPath.isEmpty() || reason.startsWith(projectPath + QLatin1Char(' ')) ||
        reason.endsWith(spaced) || reason.contains(spaced + QLatin1Char(':')) ||
        reason.contains(spaced + QLatin1Char(' ')))
        return reason;
    return projectPath + QStringLiteral(": ") + reason;
}

} // namespace cli
