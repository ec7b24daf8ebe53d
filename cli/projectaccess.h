// Checks the host makes before it touches a project, with the one-line
// reasons it prints when they fail.
#pragma once

#include <QString>

namespace cli {

// True when `projectPath` names a readable project; otherwise prints why not
// and returns false.
[[nodiscard]] bool requireProject(const QString &projectPath);
// True when the project has a data page of that name; otherwise prints that
// it has none and returns false.
[[nodiscard]] bool requirePage(const QString &projectPath, const QString &pageName);
bool pageExists(const QString &projectPath, const QString &pageName);
// The store's reason for its last failure, or `fallback` when it gave none.
QString storeReason(const QString &fallback);
// "PROJECT: REASON" for a failure of the store; a reason that already names
// the project ("p.idp is not a project ...", "cannot create project p.idp:
// ...") stands alone, so that the path is not named twice.
QString projectMessage(const QString &projectPath, const QString &reason);

} // namespace cli
