/*
 * Converts the protocol's positions, ranges, locations and text edits to JSON, reads positions and
 * ranges back, and turns file URIs into local paths and back. Ranges are built from Position pairs
 * and nested inside locations and edits.
 */
#include "lsp/protocol/lspjson.h"

#include <QDir>
#include <QJsonValue>
#include <QUrl>

namespace lsp {

QJsonObject toJson(const Position &position)
{
    QJsonObject object;
    object.insert(QStringLiteral("line"), position.line);
    object.insert(QStringLiteral("character"), position.character);
    return object;
}

QJsonObject toJson(const Range &range)
{
    QJsonObject object;
    object.insert(QStringLiteral("start"), toJson(range.start));
    object.insert(QStringLiteral("end"), toJson(range.end));
    return object;
}

Range lineRange(int line, int start, int end)
{
    Range range;
    range.start = Position{line, start};
    range.end = Position{line, end};
    return range;
}

QJsonObject location(const QString &uri, const Range &range)
{
    QJsonObject object;
    object.insert(QStringLiteral("uri"), uri);
    object.insert(QStringLiteral("range"), toJson(range));
    return object;
}

QJsonObject textEdit(const Range &range, const QString &newText)
{
    QJsonObject object;
    object.insert(QStringLiteral("range"), toJson(range));
    object.insert(QStringLiteral("newText"), newText);
    return object;
}

bool readPosition(const QJsonValue &value, Position *position)
{
    // A value that is not an object gives an empty object, so both fields read as missing and the
    // result is false.
    const QJsonObject object = value.toObject();
    const QJsonValue line = object.value(QStringLiteral("line"));
    const QJsonValue character = object.value(QStringLiteral("character"));
    if (!line.isDouble() || !character.isDouble())
        return false;
    const double l = line.toDouble();
    const double c = character.toDouble();
    // The bounds keep the int cast defined; a fraction is cut off, so 3.7 reads as 3.
    if (l < 0 || c < 0 || l > 2147483647.0 || c > 2147483647.0)
        return false;
    position->line = int(l);
    position->character = int(c);
    return true;
}

bool readRange(const QJsonValue &value, Range *range)
{
    const QJsonObject object = value.toObject();
    // start is written before end is read, so a failing end leaves start already changed.
    return readPosition(object.value(QStringLiteral("start")), &range->start) &&
           readPosition(object.value(QStringLiteral("end")), &range->end);
}

QString uriToPath(const QString &uri)
{
    // StrictMode rejects malformed URIs, and any scheme but file gives empty.
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return QString();
    // cleanPath removes . and .. segments and doubled separators.
    return QDir::cleanPath(path);
}

QString pathToUri(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

} // namespace lsp
