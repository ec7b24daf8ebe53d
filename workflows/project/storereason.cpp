/*
 * Words store failures for messages: pageExists checks the page list's children, storeReason falls
 * back when prjLastError is empty, and projectMessage prefixes the path.
 */
#include "workflows/project/storereason.h"

#include <prjproject.h>

#include <QStringList>

namespace initdat {

bool pageExists(const QString &projectPath, const QString &pageName)
{
    return getPrjObjectChildren(projectPath, PrjInitDataPages).contains(pageName);
}

QString storeReason(const QString &fallback)
{
    const QString reason = prjLastError();
    return reason.isEmpty() ? fallback : reason;
}

QString projectMessage(const QString &projectPath, const QString &reason)
{
    const QString spaced = QLatin1Char(' ') + projectPath;
    // With path "p.idp", "cannot create project p.idp: exists" contains " p.idp:" and stays as is;
    // "disk full" becomes "p.idp: disk full".
    if (projectPath.isEmpty() || reason.startsWith(projectPath + QLatin1Char(' ')) ||
        reason.endsWith(spaced) || reason.contains(spaced + QLatin1Char(':')) ||
        reason.contains(spaced + QLatin1Char(' ')))
        return reason;
    return projectPath + QStringLiteral(": ") + reason;
}

} // namespace initdat
