/*
 * Splits each page text into PageLines once, by page index, and answers a diagnostic's line text
 * and UTF-8 byte column from them, falling back when its page index lies outside the list.
 */
#include "cli/output/diagnosticlines.h"

#include "workflows/report/reportlines.h"

namespace cli {

DiagnosticLines::DiagnosticLines(const QStringList &pageTexts)
{
    m_pages.reserve(pageTexts.size());
    for (const QString &text : pageTexts)
        m_pages.append(initdat::PageLines(text));
}

bool DiagnosticLines::knowsPage(const codegen::Diagnostic &d) const
{
    // A negative index, or one at or past the number of page texts, counts as unknown.
    return d.pageIndex >= 0 && d.pageIndex < m_pages.size();
}

QString DiagnosticLines::line(const codegen::Diagnostic &d) const
{
    if (!knowsPage(d))
        return QString();
    return m_pages.at(d.pageIndex).line(d.line);
}

int DiagnosticLines::byteColumn(const codegen::Diagnostic &d) const
{
    if (!knowsPage(d))
        return d.column;
    return initdat::byteColumn(line(d), d.column);
}

} // namespace cli
