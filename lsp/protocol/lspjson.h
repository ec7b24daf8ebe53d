// The protocol's small value types as JSON: positions and ranges (0-based
// lines, columns in UTF-16 code units, which is what a QString counts),
// locations, text edits, and file URIs.
#pragma once

#include <QJsonObject>
#include <QString>

namespace lsp {

struct Position {
    int line = 0;      // 0-based
    int character = 0; // UTF-16 code units from the line's start
};

struct Range {
    Position start;
    Position end;
};

QJsonObject toJson(const Position &position);
QJsonObject toJson(const Range &range);
// One line's span: `line`, from `start` to `end` characters.
Range lineRange(int line, int start, int end);
QJsonObject location(const QString &uri, const Range &range);
QJsonObject textEdit(const Range &range, const QString &newText);

// Reads a position; false when a field is missing or negative.
bool readPosition(const QJsonValue &value, Position *position);
bool readRange(const QJsonValue &value, Range *range);

// The local path of a file URI ("file:///tmp/a%20b.txt" gives "/tmp/a b.txt"),
// cleaned; empty for anything that is not a file URI.
QString uriToPath(const QString &uri);
// The file URI of an absolute path, percent-encoded.
QString pathToUri(const QString &path);

} // namespace lsp
