/*
 * Converts positions between the compile's line numbering, where only line feeds end a line, and
 * the editor's, where a lone carriage return also ends one. Each conversion turns a position into
 * an offset in the page text, with its byte order mark put back, under one numbering, then reads
 * that offset back as a position under the other. JSON results are walked recursively so that each
 * range is converted against the page it belongs to.
 */
#include "lsp/analysis/clientlines.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lsp {
namespace {

const QChar feed(QLatin1Char('\n'));
const QChar carriageReturn(QLatin1Char('\r'));

// The page's text as the editor has it: the byte order mark the compile
// dropped in front again.
QString editorText(const ProjectAnalysis &analysis, int page)
{
    const QString &text = analysis.input.pages.at(page).text;
    // Pages past the end of pageHasBom count as having no mark.
    const bool bom = page < analysis.pageHasBom.size() && analysis.pageHasBom.at(page);
    return bom ? QChar(0xFEFF) + text : text;
}

bool needsConversion(const ProjectAnalysis &analysis, int page)
{
    // A negative page, which convert gets from a URI naming no page, is never converted; neither
    // is a page past the flag vector.
    return page >= 0 && page < analysis.pageHasLoneCr.size() && analysis.pageHasLoneCr.at(page);
}

// The length of the line break at `i`, 0 when there is none; `client`
// counts lone carriage returns as breaks.
int breakAt(const QString &text, int i, bool client)
{
    if (text.at(i) == feed)
        return 1;
    // Without `client` a carriage return is ordinary text, so a carriage return and line feed ends
    // at its line feed.
    if (text.at(i) != carriageReturn || !client)
        return 0;
    return i + 1 < text.size() && text.at(i + 1) == feed ? 2 : 1;
}

int offsetOn(const QString &text, const Position &position, bool client)
{
    int line = 0;
    int i = 0;
    const int size = text.size();
    while (line < position.line) {
        if (i >= size)
            return size;
        const int length = breakAt(text, i, client);
        // A two-character break is stepped over whole so that its line feed is not counted as a
        // second break.
        i += length > 0 ? length : 1;
        if (length > 0)
            ++line;
    }
    const int start = i;
    // The second test keeps the carriage return of a carriage return and line feed out of the line
    // in feed mode, where breakAt gives 0 for it. Example: on "a", CR, "b", LF, "c", client
    // position (1,0) gives offset 2, which positionOn in feed mode reads back as (0,2).
    while (i < size && breakAt(text, i, client) == 0 &&
           !(text.at(i) == carriageReturn && i + 1 < size && text.at(i + 1) == feed))
        ++i;
    return qMin(start + position.character, i);
}

Position positionOn(const QString &text, int offset, bool client)
{
    Position position;
    int lineStart = 0;
    const int end = qMin(offset, text.size());
    for (int i = 0; i < end;) {
        const int length = breakAt(text, i, client);
        if (length == 0) {
            ++i;
            continue;
        }
        if (i + length > end)
            break; // inside a carriage return and line feed: still this line
        i += length;
        ++position.line;
        lineStart = i;
    }
    position.character = end - lineStart;
    return position;
}

QJsonObject convertedRange(const ProjectAnalysis &analysis, int page, const QJsonObject &object)
{
    Range range;
    // A value that does not read as a range is returned unchanged.
    if (!readRange(object, &range))
        return object;
    QJsonObject converted = object;
    const Range client{toClientPosition(analysis, page, range.start),
                       toClientPosition(analysis, page, range.end)};
    const QJsonObject json = toJson(client);
    // Only start and end are replaced; any other keys of the object are kept.
    converted.insert(QStringLiteral("start"), json.value(QStringLiteral("start")));
    converted.insert(QStringLiteral("end"), json.value(QStringLiteral("end")));
    return converted;
}

QJsonValue convert(const ProjectAnalysis &analysis, int page, const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            array[i] = convert(analysis, page, array.at(i));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    // A location names its page; a workspace edit keys its edits by page.
    if (object.contains(QStringLiteral("uri")))
        page = analysis.pageUris.indexOf(object.value(QStringLiteral("uri")).toString());
    // After a "uri" that names no page, `page` is -1 and the nested ranges stay as they are. An
    // object with start and end is taken as a range and is not walked further.
    if (object.contains(QStringLiteral("start")) && object.contains(QStringLiteral("end")))
        return needsConversion(analysis, page) ? convertedRange(analysis, page, object) : object;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys that are page URIs, as in a workspace edit's changes, switch the page for their
        // value; other keys keep the current page.
        const int keyPage = analysis.pageUris.indexOf(it.key());
        it.value() = convert(analysis, keyPage >= 0 ? keyPage : page, it.value());
    }
    return object;
}

} // namespace

bool hasLoneCarriageReturn(const QString &text)
{
    // A carriage return as the last character also counts as lone.
    for (int i = text.indexOf(carriageReturn); i >= 0; i = text.indexOf(carriageReturn, i + 1)) {
        if (i + 1 >= text.size() || text.at(i + 1) != feed)
            return true;
    }
    return false;
}

int offsetOnFeedLines(const QString &text, const Position &position)
{
    return offsetOn(text, position, false);
}

int offsetOnClientLines(const QString &text, const Position &position)
{
    return offsetOn(text, position, true);
}

Position positionOnClientLines(const QString &text, int offset)
{
    return positionOn(text, offset, true);
}

Position positionOnFeedLines(const QString &text, int offset)
{
    return positionOn(text, offset, false);
}

Position fromClientPosition(const ProjectAnalysis &analysis, int page, const Position &position)
{
    if (!needsConversion(analysis, page))
        return position;
    const QString text = editorText(analysis, page);
    return positionOnFeedLines(text, offsetOnClientLines(text, position));
}

Position toClientPosition(const ProjectAnalysis &analysis, int page, const Position &position)
{
    if (!needsConversion(analysis, page))
        return position;
    const QString text = editorText(analysis, page);
    return positionOnClientLines(text, offsetOnFeedLines(text, position));
}

QJsonValue toClientPositions(const ProjectAnalysis &analysis, int page, const QJsonValue &result)
{
    bool any = false;
    // When no page has a lone carriage return, the result is returned without a walk.
    for (const bool lone : analysis.pageHasLoneCr)
        any = any || lone;
    return any ? convert(analysis, page, result) : result;
}

} // namespace lsp
