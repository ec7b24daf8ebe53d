// Makes a project equal to an exported project.
#pragma once

#include "cli/exportedproject.h"

#include <QString>

namespace cli {

// Sets the PLC type and version, the pages (order, names, texts, protection)
// and the symbols of the existing project to those of `project`, in one
// transaction: on failure nothing has changed. Parts that are already equal
// are not written, so importing an unchanged export changes nothing.
[[nodiscard]] bool importIntoProject(const QString &projectPath, const ExportedProject &project,
                                     QString *error);

} // namespace cli
