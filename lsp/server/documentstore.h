// The documents the client has open, as the client sees them: full text on
// open, then incremental changes applied in order. An open document wins
// over the file on disk for every check.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>

namespace lsp {

struct OpenDocument {
    QString uri;  // as the client names it; replies use the same text
    QString path; // its local path, cleaned
    QString text;
    int version = 0;
};

// The largest text a document may grow to through changes (an open of a
// larger one is refused by the framing's limit first).
constexpr int maxDocumentCharacters = 32 * 1024 * 1024;

class DocumentStore
{
public:
    void open(const QString &uri, const QString &path, const QString &text, int version);
    // Applies `changes` (each a whole text or a range and its new text) in
    // order. False with the reason when a change cannot apply; the document
    // is then left as it was before the first change.
    bool change(const QString &path, const QJsonArray &changes, int version, QString *reason);
    void close(const QString &path);
    const OpenDocument *find(const QString &path) const;
    const QHash<QString, OpenDocument> &all() const { return documents; }

private:
    QHash<QString, OpenDocument> documents; // by path
};

// The offset in `text` of a 0-based line and UTF-16 character as the client
// counts lines (a lone carriage return ends one too); a character beyond the
// line's end gives the line's end, a line beyond the text its end.
int offsetOf(const QString &text, int line, int character);

} // namespace lsp
