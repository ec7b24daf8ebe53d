#include "lsp/analysis/projectanalysis.h"

#include <memory>

namespace lsp {

QString ProjectAnalysis::lineText(int page, int line) const
{
    if (page < 0 || page >= input.pages.size() || line < 0)
        return QString();
    const QString &text = input.pages.at(page).text;
    int start = 0;
    for (int l = 0; l < line; ++l) {
        const int feed = text.indexOf(QLatin1Char('\n'), start);
        // A line past the last one gives an empty string.
        if (feed < 0)
            return QString();
        start = feed + 1;
    }
    const int feed = text.indexOf(QLatin1Char('\n'), start);
    // A carriage return before the line feed stays in the returned text.
    return text.mid(start, feed < 0 ? -1 : feed - start);
}

int ProjectAnalysis::editorCharacter(int page, int line, int compileCharacter) const
{
    const bool shifted = line == 0 && page >= 0 && page < pageHasBom.size() && pageHasBom.at(page);
    return shifted ? compileCharacter + 1 : compileCharacter;
}

int ProjectAnalysis::compileCharacter(int page, int line, int editorCharacter) const
{
    const bool shifted = line == 0 && page >= 0 && page < pageHasBom.size() && pageHasBom.at(page);
    // Editor character 0 is the mark itself and maps to compile character 0.
    return shifted ? qMax(0, editorCharacter - 1) : editorCharacter;
}

QHash<QString, int> symbolRowLines(const QString &csvText)
{
    QHash<QString, int> rows;
    int line = 0;
    int start = 0;
    bool header = true;
    const int size = csvText.size();
    while (start < size) {
        // The line where the record starts, taken before quoted line feeds move `line` on.
        const int recordLine = line;
        // The first field: quoted ("" is a quote inside) or up to a comma.
        QString name;
        int i = start;
        if (i < size && csvText.at(i) == QLatin1Char('"')) {
            for (++i; i < size; ++i) {
                const QChar c = csvText.at(i);
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field is one literal quote.
                    if (i + 1 < size && csvText.at(i + 1) == QLatin1Char('"')) {
                        name += c;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == QLatin1Char('\n'))
                    ++line;
                name += c;
            }
        } else {
            while (i < size && csvText.at(i) != QLatin1Char(',') &&
                   csvText.at(i) != QLatin1Char('\n') && csvText.at(i) != QLatin1Char('\r'))
                name += csvText.at(i++);
        }
        // The rest of the record, minding quoted line feeds.
        bool quoted = false;
        for (; i < size; ++i) {
            const QChar c = csvText.at(i);
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == QLatin1Char('\n') && !quoted)
                break;
            else if (c == QLatin1Char('\n'))
                ++line;
        }
        if (name.startsWith(QChar(0xFEFF)))
            name.remove(0, 1);
        if (!header && !name.isEmpty() && !rows.contains(name))
            rows.insert(name, recordLine);
        header = false;
        start = i + 1;
        ++line;
    }
    return rows;
}

} // namespace lsp
