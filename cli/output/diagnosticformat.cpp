/*
 * Builds the gcc-style and JSON forms of a compile's report and dispatches every format, with the
 * SARIF and GitLab forms coming from their own modules. Each form builds a DiagnosticLines from
 * the report's page texts, so byte columns and line texts come from lines split once per report.
 * writeReport picks the form and writes it on standard output, then passes every reason to fail
 * for standard error, whatever the format.
 */
#include "cli/output/diagnosticformat.h"

#include "cli/output/gitlabreport.h"
#include "cli/output/jsonwriter.h"
#include "cli/output/sarifreport.h"
#include "cli/platform/cliio.h"
#include "workflows/report/reportlines.h"

#include <QHash>

using namespace initdat;

namespace cli {
namespace {

// A JSON string literal, escaped as every JSON output of initdat escapes it.
QString jsonString(const QString &text)
{
    // Reusing JsonWriter's quoting keeps the escaping of this hand-built JSON the same as that of
    // the writer's documents.
    return QString::fromUtf8(JsonWriter::quoted(text));
}

// "file" and "page" both take the page name; "column" is the diagnostic's own UTF-16 column and
// "byteColumn" the UTF-8 one.
QString jsonDiagnostic(const DiagnosticLines &lines, const codegen::Diagnostic &d)
{
    // One multi-argument arg(): a '%' in a page name or token stays as it is.
    return QStringLiteral("{\"file\": %1, \"page\": %1, \"line\": %2, \"column\": %3, "
                          "\"byteColumn\": %4, \"code\": %5, \"message\": %6, \"token\": %7}")
        .arg(jsonString(d.pageName), QString::number(d.line), QString::number(d.column),
             QString::number(lines.byteColumn(d)), QString::number(errorNumber(d.message)),
             jsonString(d.message), jsonString(d.token));
}

QString jsonList(const QStringList &items)
{
    if (items.isEmpty())
        return QStringLiteral("[]");
    // Items are indented four spaces and the closing bracket two, matching the top-level keys
    // jsonReport writes; an empty list stays "[]" on one line.
    return QStringLiteral("[\n    ") + items.join(QLatin1String(",\n    ")) +
           QStringLiteral("\n  ]");
}

} // namespace

bool parseReportFormat(const QString &text, ReportFormat *format)
{
    // List is accepted here although writeReport has no branch of its own for it: it falls to the
    // default and prints the gcc form.
    for (const ReportFormat candidate : {ReportFormat::List, ReportFormat::Gcc, ReportFormat::Json,
                                         ReportFormat::Sarif, ReportFormat::Gitlab}) {
        if (text == reportFormatName(candidate)) {
            *format = candidate;
            return true;
        }
    }
    return false;
}

QString reportFormatName(ReportFormat format)
{
    switch (format) {
    case ReportFormat::List:
        return QStringLiteral("list");
    case ReportFormat::Gcc:
        return QStringLiteral("gcc");
    case ReportFormat::Json:
        return QStringLiteral("json");
    case ReportFormat::Sarif:
        return QStringLiteral("sarif");
    case ReportFormat::Gitlab:
        return QStringLiteral("gitlab");
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return QString();
}

bool isDocumentFormat(ReportFormat format)
{
    return format == ReportFormat::Json || format == ReportFormat::Sarif ||
           format == ReportFormat::Gitlab;
}

Report failedReport(const QString &subject, const QString &reason)
{
    Report report;
    // The Unreadable outcome and the one reason both make success() false.
    report.output.outcome = codegen::CompileOutput::Unreadable;
    report.reasons.append(reason);
    report.subject = subject;
    return report;
}

QStringList diagnosticFingerprints(const Report &report, const DiagnosticLines &lines)
{
    QStringList fingerprints;
    // Example: two diagnostics with the same rule, page and line text; the first gets the
    // fingerprint of occurrence 0, the second that of occurrence 1. Identical lines thus stay
    // distinct, and the first keeps its fingerprint whether or not later ones follow.
    QHash<QString, int> seen; // fingerprint of occurrence 0 -> diagnostics so far
    for (const codegen::Diagnostic &d : report.output.diagnostics) {
        const QString rule = ruleId(errorNumber(d.message));
        const QString text = lines.line(d);
        const QString first = lineFingerprint(rule, d.pageName, text, 0);
        const int occurrence = seen.value(first);
        seen.insert(first, occurrence + 1);
        fingerprints.append(occurrence == 0 ? first
                                            : lineFingerprint(rule, d.pageName, text, occurrence));
    }
    return fingerprints;
}

QByteArray gccReport(const Report &report)
{
    const DiagnosticLines lines(report.pageTexts);
    QString text;
    for (const codegen::Diagnostic &d : report.output.diagnostics) {
        // The column written is the UTF-8 byte column, not the diagnostic's UTF-16 column.
        text += d.pageName + QLatin1Char(':') + QString::number(d.line) + QLatin1Char(':') +
                QString::number(lines.byteColumn(d)) + QLatin1String(": error: ") + d.message +
                QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray jsonReport(const Report &report)
{
    const DiagnosticLines lines(report.pageTexts);
    QStringList diagnostics;
    for (const codegen::Diagnostic &d : report.output.diagnostics)
        diagnostics.append(jsonDiagnostic(lines, d));
    QStringList notices;
    for (const QString &notice : report.notices())
        notices.append(jsonString(notice));
    // blockSize is 0 whenever the report did not succeed, even if the compile left an image.
    const QString summary =
        QStringLiteral("{\"success\": %1, \"blockSize\": %2, \"errorCount\": %3}")
            .arg(report.success() ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(report.success() ? report.output.image.size() : 0)
            .arg(report.output.errorCount);
    const QString text = QStringLiteral("{\n  \"diagnostics\": %1,\n  \"notices\": %2,\n"
                                        "  \"summary\": %3\n}\n")
                             .arg(jsonList(diagnostics), jsonList(notices), summary);
    return text.toUtf8();
}

void writeReport(const Report &report, ReportFormat format)
{
    switch (format) {
    case ReportFormat::Json:
        writeOut(jsonReport(report));
        break;
    case ReportFormat::Sarif:
        writeOut(sarifReport(report));
        break;
    case ReportFormat::Gitlab:
        writeOut(gitlabReport(report));
        break;
    default:
        writeOut(gccReport(report));
        // Only the compile's notices are written here, and only when it failed; the reasons go out
        // in the loop after the switch, for every format.
        if (!report.output.success()) {
            for (const QString &notice : report.output.notices)
                fail(notice);
        }
        break;
    }
    // In the document forms the reasons are already among the document's notices; they are
    // repeated on standard error.
    for (const QString &reason : report.reasons)
        fail(reason);
}

} // namespace cli
