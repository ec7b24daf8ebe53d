// A compile's report as a SARIF 2.1.0 log, the form code scanning services
// and many editors read.
#pragma once

#include "cli/output/diagnosticformat.h"

#include <QByteArray>

namespace cli {

// One log with one run: the tool with a rule per error number, one result
// per diagnostic (its page file relative to the base id SRCROOT, the current
// directory, for 'check'; its page name relative to PAGES for a project),
// columns in UTF-16 code units as the run's columnKind says, and the notices
// as notifications of the invocation.
QByteArray sarifReport(const Report &report);

} // namespace cli
