// The machine-readable forms of a compile's report: one gcc-style line per
// error, a JSON document, a SARIF log or a GitLab code quality report.
#pragma once

#include "cli/output/diagnosticlines.h"
#include "codegen/pagecompiler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cli {

enum class ReportFormat { List, Gcc, Json, Sarif, Gitlab };

// "list", "gcc", "json", "sarif" or "gitlab"; false for anything else.
[[nodiscard]] bool parseReportFormat(const QString &text, ReportFormat *format);
// The name parseReportFormat takes for `format`.
QString reportFormatName(ReportFormat format);
// True for the forms that are one document on standard output.
bool isDocumentFormat(ReportFormat format);

// What a report shows: the compile's outcome and what the host knows beside
// it.
struct Report {
    codegen::CompileOutput output;
    // The page texts by page index, for byte columns and fingerprints; a
    // page without one is reported with its UTF-16 column.
    QStringList pageTexts;
    // True when the page names are files (check): the SARIF log names them
    // relative to the current directory; false for the pages of a project.
    bool pagesAreFiles = true;
    // Why the command stopped, after the compile's notices: a file or
    // project that cannot be read, a block that cannot be written.
    QStringList reasons;
    // What a reason without a page is about (a project, the file that could
    // not be read); the GitLab report needs a path for every issue.
    QString subject;

    bool success() const { return output.success() && reasons.isEmpty(); }
    QStringList notices() const { return output.notices + reasons; }
};

// A report of a command that stopped before anything was compiled.
Report failedReport(const QString &subject, const QString &reason);

// "FILE:LINE:COLUMN: error: MESSAGE", one line per diagnostic, FILE being
// the page name (for 'check', the file as given) and COLUMN the 1-based
// column in UTF-8 bytes.
QByteArray gccReport(const Report &report);

// One JSON document: every diagnostic (file, page, line, column in UTF-16
// code units, byteColumn in UTF-8 bytes, code, message, token), the notices
// and the summary (success, blockSize, errorCount).
QByteArray jsonReport(const Report &report);

// The fingerprint of every diagnostic, in report order; `lines` are those of
// the report's page texts.
QStringList diagnosticFingerprints(const Report &report, const DiagnosticLines &lines);

// Writes the report in `format` on standard output. With gcc, the notices
// of a compile that produced no block (the summary, a page that cannot be
// read, a refused project) go to standard error as "initdat: NOTICE", so
// that standard output holds error lines only. The document forms write one
// document whatever happened; the reasons also go to standard error.
void writeReport(const Report &report, ReportFormat format);

} // namespace cli
