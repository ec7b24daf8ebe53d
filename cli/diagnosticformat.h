// The machine-readable forms of a compile's report: one gcc-style line per
// error, or one JSON document.
#pragma once

#include "codegen/pagecompiler.h"

#include <QByteArray>
#include <QString>

namespace cli {

enum class ReportFormat { List, Gcc, Json };

// "list", "gcc" or "json"; false for anything else.
[[nodiscard]] bool parseReportFormat(const QString &text, ReportFormat *format);

// "FILE:LINE:COLUMN: error: MESSAGE", one line per diagnostic, FILE being
// the page name (for 'check', the file as given).
QByteArray gccReport(const codegen::CompileOutput &output);

// One JSON document: every diagnostic (file, page, line, column, code,
// message, token), the notices and the summary (success, blockSize,
// errorCount).
QByteArray jsonReport(const codegen::CompileOutput &output);

// Writes the report in `format` (gcc or json) on standard output. With gcc,
// the notices of a compile that produced no block (the summary, a page that
// cannot be read, a refused project) go to standard error as
// "initdat: NOTICE", so that standard output holds error lines only.
void writeReport(const codegen::CompileOutput &output, ReportFormat format);

} // namespace cli
