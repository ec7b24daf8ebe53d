/*
 * Builds a GitLab code quality report as one JSON array: a major issue for each compile
 * diagnostic, then a blocker issue for each stop notice. Diagnostic fingerprints come from
 * diagnosticFingerprints and are matched to the diagnostics by position. Fingerprints for notices
 * are hashed here from the report's subject and the notice text.
 */
#include "cli/output/gitlabreport.h"

#include "cli/output/jsonwriter.h"
#include "workflows/report/reportlines.h"

#include <QCryptographicHash>

using namespace initdat;

namespace cli {
namespace {

void writeIssue(JsonWriter *json, const QString &description, const QString &checkName,
                const QString &fingerprint, const char *severity, const QString &path, int line)
{
    json->beginObject();
    json->field("type", "issue");
    json->field("description", description);
    json->field("check_name", checkName);
    json->field("fingerprint", fingerprint);
    json->field("severity", severity);
    json->key("location");
    json->beginObject(JsonWriter::Compact);
    json->field("path", path);
    json->key("lines");
    json->beginObject(JsonWriter::Compact);
    json->field("begin", qMax(1, line));
    json->endObject();
    json->endObject();
    json->endObject();
}

// The notices of a compile that could not run, and the reasons the command
// stopped: what CI must show although no page line is at fault.
QStringList stopNotices(const Report &report)
{
    QStringList notices = report.reasons;
    // Only an unreadable or refused compile puts its own notices before the reasons; any other
    // outcome reports the reasons alone.
    if (report.output.outcome == codegen::CompileOutput::Unreadable ||
        report.output.outcome == codegen::CompileOutput::Refused)
        notices = report.output.notices + report.reasons;
    return notices;
}

} // namespace

QByteArray gitlabReport(const Report &report)
{
    const QStringList fingerprints =
        diagnosticFingerprints(report, DiagnosticLines(report.pageTexts));
    JsonWriter json;
    json.beginArray();
    for (int i = 0; i < report.output.diagnostics.size(); ++i) {
        const codegen::Diagnostic &d = report.output.diagnostics.at(i);
        // The fingerprint list must hold one entry per diagnostic, in the same order, because it
        // is indexed by the diagnostic's position.
        writeIssue(&json, d.message, ruleId(errorNumber(d.message)), fingerprints.at(i), "major",
                   d.pageName, d.line);
    }
    for (const QString &notice : stopNotices(report)) {
        // The fingerprint is the first 32 hex digits of a SHA-256 over the subject, a NUL and the
        // notice. The same notice on the same subject therefore keeps its fingerprint from run to
        // run. The NUL keeps subject "ab" with notice "c" apart from subject "a" with notice "bc".
        const QByteArray hash = QCryptographicHash::hash(
            (report.subject + QLatin1Char('\0') + notice).toUtf8(), QCryptographicHash::Sha256);
        writeIssue(&json, notice, QStringLiteral("initdat"),
                   QString::fromLatin1(hash.toHex().left(32)), "blocker", report.subject, 1);
    }
    json.endArray();
    return json.finish();
}

} // namespace cli
