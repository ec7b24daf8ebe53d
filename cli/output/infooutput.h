// initdat info: a project's PLC type and version, V memory size, symbol
// count and pages, rendered once for the text and JSON forms.
#pragma once

#include "cli/output/printer.h"
#include "workflows/project/projectmodel.h"

#include <QString>

namespace cli {

// The text form has a line "Label: value" for each figure, and each list of
// pages is a count line followed by exactly that many names, one per line,
// escaped so that no name spans two lines (page names may hold blanks and
// parentheses). JSON gives the names as stored, and the path.
void renderInfo(Printer &printer, const QString &projectPath, const initdat::ProjectModel &facts);

} // namespace cli
