#include "lsp/features/pageformatting.h"

#include "lsp/protocol/lspjson.h"

#include "workflows/format/pageformat.h"

#include <QStringList>

namespace lsp {
namespace {

// A line's text as the editor shows it: without the carriage return that
// ends it for the editor.
QString editorLine(QString line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

QJsonArray formattingEdits(const ProjectAnalysis &analysis, int page)
{
    QJsonArray edits;
    if (page < 0 || page >= analysis.input.pages.size())
        return edits;
    const QString &text = analysis.input.pages.at(page).text;
    const QString formatted = initdat::formatPageText(text);
    if (formatted == text)
        return edits;
    const QStringList before = text.split(QLatin1Char('\n'));
    const QStringList after = formatted.split(QLatin1Char('\n'));
    if (before.size() != after.size()) {
        // The layout keeps every line; should it not, the whole page goes.
        const int last = before.size() - 1;
        const Range whole{
            Position{0, analysis.editorCharacter(page, 0, 0)},
            Position{last, analysis.editorCharacter(page, last, before.last().size())}};
        edits.append(textEdit(whole, formatted));
        return edits;
    }
    for (int line = 0; line < before.size(); ++line) {
        const QString old = editorLine(before.at(line));
        const QString now = editorLine(after.at(line));
        if (old == now)
            continue;
        edits.append(textEdit(lineRange(line, analysis.editorCharacter(page, line, 0),
                                        analysis.editorCharacter(page, line, old.size())),
                              now));
    }
    return edits;
}

} // namespace lsp
