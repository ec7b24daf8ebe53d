// initdat info --json: a project's PLC type and version, V memory size,
// symbol count and pages as one JSON document.
#pragma once

#include <QString>

namespace cli {

// Reads the project and writes the document to standard output; returns the
// exit code (1 with a one-line reason when the project cannot be read).
int writeInfoJson(const QString &projectPath);

} // namespace cli
