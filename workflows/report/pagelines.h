// The lines of one page text, split once: a report that looks up the line
// of every diagnostic gets each in constant time instead of scanning the text
// from its start for each one, which made a page with many errors take time
// quadratic in their number.
#pragma once

#include "common/initdatexport.h"

#include <QString>
#include <QVector>

namespace initdat {

class INITDATBLK_EXPORT PageLines
{
public:
    // A page without text: it has no lines.
    PageLines() = default;
    // The lines of `text`, separated by line feeds as pageLine() takes them.
    explicit PageLines(const QString &text);

    // Line `line` (1-based) as pageLine(text, line) gives it: without its
    // line feed (a carriage return before it stays); empty when the text has
    // no such line.
    QString line(int line) const;

private:
    QString m_text;
    QVector<int> m_starts; // offset in m_text of the first character of each line
};

} // namespace initdat
