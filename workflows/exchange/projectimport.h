// Makes a project equal to an exported project.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/exportedproject.h"
#include "workflows/project/projectmodel.h"

#include <QString>

namespace initdat {

// The project that an export read by readExportDirectory stands for: the
// page passwords as the store keeps them (decoded from their 4 bytes).
INITDATBLK_EXPORT ProjectModel projectModelFromExport(const ExportedProject &project);

// Sets the PLC type and version, the pages (order, names, texts, protection)
// and the symbols of the existing project to those of `project`, in one
// transaction (applyProjectModel): on failure nothing has changed. Parts
// that are already equal are not written, so importing an unchanged export
// changes nothing.
[[nodiscard]] INITDATBLK_EXPORT bool
importIntoProject(const QString &projectPath, const ExportedProject &project, QString *error);

} // namespace initdat
