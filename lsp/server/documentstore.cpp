/*
 * Keeps the client's open documents by cleaned path and applies didChange edits to them. open
 * replaces any earlier record of the same path. change applies each change in order to a copy of
 * the text, either replacing it whole or splicing a range whose line and character positions
 * offsetOf turns into offsets. It writes the copy and version back only once every change has
 * applied. find returns a pointer to the stored record, or null when the path is not open.
 */
#include "lsp/server/documentstore.h"

#include "lsp/analysis/clientlines.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonObject>

namespace lsp {

int offsetOf(const QString &text, int line, int character)
{
    return offsetOnClientLines(text, Position{line, character});
}

void DocumentStore::open(const QString &uri, const QString &path, const QString &text, int version)
{
    OpenDocument document;
    document.uri = uri;
    document.path = path;
    document.text = text;
    document.version = version;
    // insert overwrites, so a second open of the same path discards the earlier text and version.
    documents.insert(path, document);
}

bool DocumentStore::change(const QString &path, const QJsonArray &changes, int version,
                           QString *reason)
{
    auto it = documents.find(path);
    if (it == documents.end()) {
        *reason = QStringLiteral("the document is not open");
        return false;
    }
    // A copy is used so that a failing change later in the batch leaves the stored text untouched.
    QString text = it->text;
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        const QJsonValue newText = change.value(QStringLiteral("text"));
        if (!newText.isString()) {
            *reason = QStringLiteral("a change without its text");
            return false;
        }
        // A change without a range replaces the whole text, and the changes after it in the array
        // apply on top of that text.
        if (!change.contains(QStringLiteral("range"))) {
            text = newText.toString();
        } else {
            Range range;
            if (!readRange(change.value(QStringLiteral("range")), &range)) {
                *reason = QStringLiteral("a change with a malformed range");
                return false;
            }
            // Offsets are taken on the text as the earlier changes left it. Example: on "ab\ncd",
            // range 1:0 to 1:1 gives offsets 3 and 4, and new text "X" yields "ab\nXd".
            const int start = offsetOf(text, range.start.line, range.start.character);
            const int end = offsetOf(text, range.end.line, range.end.character);
            if (end < start) {
                *reason = QStringLiteral("a change whose range ends before it starts");
                return false;
            }
            text.replace(start, end - start, newText.toString());
        }
        // Checked after each change, so a batch that passes the limit midway is refused even if a
        // later change would shrink it again.
        if (text.size() > maxDocumentCharacters) {
            *reason = QStringLiteral("the document would exceed %1 characters")
                          .arg(maxDocumentCharacters);
            return false;
        }
    }
    it->text = text;
    // The version moves only when the whole batch applied.
    it->version = version;
    return true;
}

void DocumentStore::close(const QString &path)
{
    documents.remove(path);
}

const OpenDocument *DocumentStore::find(const QString &path) const
{
    const auto it = documents.constFind(path);
    return it == documents.constEnd() ? nullptr : &it.value();
}

} // namespace lsp
