// A compile's report as a GitLab code quality report.
#pragma once

#include "cli/output/diagnosticformat.h"

#include <QByteArray>

namespace cli {

// A JSON array of issues: one per diagnostic (description, check_name,
// fingerprint, severity "major", location.path and location.lines.begin),
// and, when the command stopped before its pages were compiled or could not
// write the block, one "blocker" issue per reason, at line 1 of the report's
// subject.
QByteArray gitlabReport(const Report &report);

} // namespace cli
