#include "workflows/io/utf8lines.h"

#include "workflows/io/boundedread.h"

#include <QList>
#include <QStringList>

namespace initdat {

bool decodeUtf8Lines(const QByteArray &bytes, QString *text, int *badLine)
{
    // The common case decodes in one go; only bytes that are not UTF-8 are
    // looked for line by line. No UTF-8 sequence holds the byte of a line
    // feed, so each line decodes on its own.
    if (decodeUtf8(bytes, text))
        return true;
    const QList<QByteArray> lines = bytes.split('\n');
    QStringList decoded;
    for (int i = 0; i < lines.size(); ++i) {
        QString line;
        if (!decodeUtf8(lines.at(i), &line)) {
            *badLine = i + 1;
            return false;
        }
        decoded.append(line);
    }
    *text = decoded.join(QLatin1Char('\n'));
    return true;
}

} // namespace initdat
