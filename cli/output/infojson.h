// What initdat info shows of a project, read once for both of its forms, and
// the --json form: PLC type and version, V memory size, symbol count and
// pages as one JSON document.
#pragma once

#include "workflows/project/projectmodel.h"

#include <QString>

namespace cli {

// Reads the project (PLC type and version, pages with their protection,
// symbols) in one snapshot; false, after printing a one-line reason, when
// the project cannot be read.
[[nodiscard]] bool readProjectFacts(const QString &projectPath, initdat::ProjectModel *facts);

// Writes the document to standard output; returns the exit code.
int writeInfoJson(const QString &projectPath, const initdat::ProjectModel &facts);

} // namespace cli
