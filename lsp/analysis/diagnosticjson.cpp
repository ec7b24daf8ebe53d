/*
 * Builds protocol diagnostic objects from compile diagnostics and from file faults, all with error
 * severity and the source initdat.
 */
#include "lsp/analysis/diagnosticjson.h"

#include "lsp/analysis/clientlines.h"

#include "workflows/report/reportlines.h"

namespace lsp {
namespace {

const int severityError = 1;

QJsonObject withMessage(const Range &range, const QString &message)
{
    QJsonObject object;
    object.insert(QStringLiteral("range"), toJson(range));
    object.insert(QStringLiteral("severity"), severityError);
    object.insert(QStringLiteral("source"), QStringLiteral("initdat"));
    object.insert(QStringLiteral("message"), message);
    return object;
}

} // namespace

Range diagnosticRange(const ProjectAnalysis &analysis, const codegen::Diagnostic &d)
{
    const int line = qMax(0, d.line - 1);
    const int start = qMax(0, d.column - 1);
    int end = start + d.token.size();
    // With no token the range runs to the end of the compile line, and never ends before its
    // start.
    if (d.token.isEmpty())
        end = qMax(start, analysis.lineText(d.pageIndex, line).size());
    const Position from{line, analysis.editorCharacter(d.pageIndex, line, start)};
    const Position to{line, analysis.editorCharacter(d.pageIndex, line, end)};
    return Range{toClientPosition(analysis, d.pageIndex, from),
                 toClientPosition(analysis, d.pageIndex, to)};
}

QJsonObject diagnosticJson(const ProjectAnalysis &analysis, const codegen::Diagnostic &d)
{
    QJsonObject object = withMessage(diagnosticRange(analysis, d), d.message);
    const int number = initdat::errorNumber(d.message);
    if (number > 0)
        object.insert(QStringLiteral("code"), number);
    return object;
}

QJsonObject fileDiagnosticJson(int line, const QString &message)
{
    const int at = qMax(0, line - 1);
    return withMessage(lineRange(at, 0, 0), message);
}

} // namespace lsp
