// Walking the lines of a page text: lines are separated by line feeds, as
// the compile cuts them.
#pragma once

#include <QString>

namespace lsp {

// Calls `visit(lineNumber, start, length)` for each line of `text` (0-based
// numbers, `start` the offset of the line in `text`).
template <typename Visit> void forEachLine(const QString &text, Visit visit)
{
    int number = 0;
    int from = 0;
    for (;;) {
        const int end = text.indexOf(QLatin1Char('\n'), from);
        visit(number, from, (end < 0 ? text.size() : end) - from);
        if (end < 0)
            return;
        from = end + 1;
        ++number;
    }
}

} // namespace lsp
