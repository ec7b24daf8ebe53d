#include "workflows/report/pagelines.h"

namespace initdat {

PageLines::PageLines(const QString &text) : m_text(text)
{
    // A text of N line feeds has N + 1 lines, the last one empty when the
    // text ends with a line feed (as pageLine() counts them).
    m_starts.append(0);
    for (int i = 0; i < m_text.size(); ++i) {
        if (m_text.at(i) == QLatin1Char('\n'))
            m_starts.append(i + 1);
    }
}

QString PageLines::line(int line) const
{
    if (line < 1 || line > m_starts.size())
        return QString();
    const int start = m_starts.at(line - 1);
    // The next line starts after the line feed that ends this one.
    const int end = line < m_starts.size() ? m_starts.at(line) - 1 : int(m_text.size());
    return m_text.mid(start, end - start);
}

} // namespace initdat
