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
} // namespace cli
