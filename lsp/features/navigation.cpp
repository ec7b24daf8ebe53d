/*
 * Answers go-to-definition and find-references for page lines and for rows of symbols.csv. A
 * position is first parsed with lineContextAt. When its token names a global symbol, the
 * definition is the symbol's row, and the references are that row plus every token in every page
 * whose symbol name matches, found by cutting each line with lineTokenSpans. When the position is
 * instead on the first token of a line that passes as an address, the references are the lines the
 * line index lists as touching the same bytes. Compile characters are turned into editor
 * characters through analysis.editorCharacter before they go into a Location.
 */
#include "lsp/features/navigation.h"

#include "lsp/analysis/lineindex.h"
#include "lsp/features/linecontext.h"

namespace lsp {
namespace {

// The symbol named at `position`, or empty.
QString symbolAt(const ProjectAnalysis &analysis, int page, const Position &position,
                 LineContext *context)
{
    // A position past the line's tokens leaves token at -1 and names nothing, and a token whose
    // name is not among the analysis's symbols also gives empty, so callers need only test for
    // emptiness.
    if (!lineContextAt(analysis, page, position.line, position.character, context) ||
        context->token < 0)
        return QString();
    const QString name = symbolNameOf(context->parsed.tokenText(context->token));
    return symbolsByName(analysis).contains(name) ? name : QString();
}

QString symbolOfRow(const ProjectAnalysis &analysis, int row)
{
    // Linear search over every symbol's row; a row that holds no symbol gives empty.
    for (auto it = analysis.symbolRows.constBegin(); it != analysis.symbolRows.constEnd(); ++it) {
        if (it.value() == row)
            return it.key();
    }
    return QString();
}

QJsonObject rowLocation(const ProjectAnalysis &analysis, const QString &name)
{
    // The range spans the row's first name.size() characters from column 0.
    return location(analysis.symbolsUri,
                    lineRange(analysis.symbolRows.value(name), 0, name.size()));
}

// Every token of every page that names `name`, in page and line order.
void appendUses(const ProjectAnalysis &analysis, const QString &name, QJsonArray *out)
{
    QVector<TokenSpan> spans;
    for (int page = 0; page < analysis.input.pages.size(); ++page) {
        const QString &text = analysis.input.pages.at(page).text;
        const QString uri =
            page < analysis.pageUris.size() ? analysis.pageUris.at(page) : QString();
        forEachLine(text, [&](int line, int start, int length) {
            const QChar *s = text.constData() + start;
            // Cheap test on the raw line before it is cut into tokens: a line without the name
            // anywhere cannot hold a use.
            if (!QStringView(s, length).contains(QStringView(name)))
                return;
            int comment = -1;
            lineTokenSpans(s, length, &spans, &comment);
            for (const TokenSpan &span : qAsConst(spans)) {
                // A prefix test comes first, before a QString is built; then symbolNameOf keeps
                // only tokens whose part before the first colon is exactly the name. For name FOO,
                // token FOOBAR passes the prefix but gives FOOBAR and is dropped, while FOO:3
                // gives FOO and is kept, with a range of 3 characters from its start.
                if (span.length < name.size() ||
                    QStringView(s + span.start, name.size()) != QStringView(name))
                    continue;
                if (symbolNameOf(QString(s + span.start, span.length)) != name)
                    continue;
                const int from = analysis.editorCharacter(page, line, span.start);
                out->append(location(uri, lineRange(line, from, from + name.size())));
            }
        });
    }
}

QJsonArray symbolReferences(const ProjectAnalysis &analysis, const QString &name,
                            bool includeDeclaration)
{
    QJsonArray result;
    // The declaration comes first, and only when symbols.csv has a URI and the name has a row
    // there.
    if (includeDeclaration && !analysis.symbolsUri.isEmpty() && analysis.symbolRows.contains(name))
        result.append(rowLocation(analysis, name));
    appendUses(analysis, name, &result);
    return result;
}

QJsonObject lineLocation(const ProjectAnalysis &analysis, const IndexedLine &line)
{
    LineContext context;
    lineContextAt(analysis, line.page, line.line, 0, &context);
    // The range covers the line's first token, the address; a line with no tokens gives an empty
    // range at character 0.
    const int start = context.parsed.tokens.isEmpty() ? 0 : context.tokenStart(0);
    const int end = context.parsed.tokens.isEmpty() ? 0 : context.tokenEnd(0);
    const QString uri =
        line.page < analysis.pageUris.size() ? analysis.pageUris.at(line.page) : QString();
    return location(uri, lineRange(line.line, analysis.editorCharacter(line.page, line.line, start),
                                   analysis.editorCharacter(line.page, line.line, end)));
}

QJsonArray addressReferences(const ProjectAnalysis &analysis, int page, int line,
                             bool includeDeclaration)
{
    const LineIndex &index = analysis.lineIndex();
    const int at = index.find(page, line);
    if (at < 0)
        return QJsonArray();
    QJsonArray result;
    if (includeDeclaration)
        result.append(lineLocation(analysis, index.lines.at(at)));
    // touching holds indexes into index.lines of the other lines that share bytes with this one.
    for (const int other : index.lines.at(at).touching)
        result.append(lineLocation(analysis, index.lines.at(other)));
    return result;
}

} // namespace

QJsonValue definition(const ProjectAnalysis &analysis, int page, const Position &position)
{
    LineContext context;
    const QString name = symbolAt(analysis, page, position, &context);
    // Null, not an empty array, when there is no symbol, no symbols.csv URI or no row for the
    // name.
    if (name.isEmpty() || analysis.symbolsUri.isEmpty() || !analysis.symbolRows.contains(name))
        return QJsonValue();
    return rowLocation(analysis, name);
}

QJsonArray references(const ProjectAnalysis &analysis, int page, const Position &position,
                      bool includeDeclaration)
{
    // Page -1 is symbols.csv: its line number is a row, so the symbol is found by row instead of
    // by token.
    if (page == -1) {
        const QString name = symbolOfRow(analysis, position.line);
        return name.isEmpty() ? QJsonArray() : symbolReferences(analysis, name, includeDeclaration);
    }
    LineContext context;
    const QString name = symbolAt(analysis, page, position, &context);
    if (!name.isEmpty())
        return symbolReferences(analysis, name, includeDeclaration);
    // Address references come only when the cursor is on the first token and the parse accepted it
    // as an address; any other token that is not a symbol has no references.
    if (context.token != 0 || !context.parsed.addressPassed())
        return QJsonArray();
    return addressReferences(analysis, page, position.line, includeDeclaration);
}

} // namespace lsp
