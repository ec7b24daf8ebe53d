#include "lsp/protocol/messagereader.h"

#include <QList>

namespace lsp {
namespace {

const QByteArray lengthName = QByteArrayLiteral("content-length");

// The Content-Length of a header block; -1 when missing, not a number, or a
// line is no "Name: value" line.
qint64 contentLength(const QByteArray &header)
{
    qint64 length = -1;
    const QList<QByteArray> lines = header.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return -1;
        if (line.left(colon).trimmed().toLower() != lengthName)
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || value < 0)
            return -1;
        length = value;
    }
    return length;
}

// Where "content-length", in any case, starts in `text` from `from` on at
// the start of a line (or of the text); -1 when nowhere.
int lengthHeaderAt(const QByteArray &text, int from)
{
    for (int i = from; i + lengthName.size() <= text.size(); ++i) {
        if ((text.at(i) | 0x20) != 'c')
            continue;
        if (text.mid(i, lengthName.size()).toLower() == lengthName)
            return i;
    }
    return -1;
}

} // namespace

void MessageReader::append(const char *data, qint64 size)
{
    buffer.append(data, int(size));
}

void MessageReader::compact()
{
    if (position > 0 && position >= buffer.size() / 2) {
        buffer.remove(0, position);
        position = 0;
    }
}

bool MessageReader::resynchronize()
{
    // Any header is searched for from the next byte on: the faulty one is
    // behind us.
    const int found = lengthHeaderAt(buffer, position);
    if (found < 0) {
        // Keep a tail that may be the start of the name.
        position = qMax(position, buffer.size() - lengthName.size());
        compact();
        return false;
    }
    position = found;
    searching = false;
    return true;
}

MessageReader::Result MessageReader::readHeader(QString *fault)
{
    const int end = buffer.indexOf("\r\n\r\n", position);
    if (end < 0) {
        if (buffer.size() - position <= maxHeaderBytes)
            return NeedMore;
        *fault = QStringLiteral("a header longer than %1 bytes").arg(maxHeaderBytes);
        position += 1;
        searching = true;
        return Fault;
    }
    const qint64 length = contentLength(buffer.mid(position, end - position));
    if (length < 0 || length > maxBodyBytes) {
        *fault = length < 0 ? QStringLiteral("a header without a valid Content-Length")
                            : QStringLiteral("a message of %1 bytes; at most %2 are read")
                                  .arg(length)
                                  .arg(maxBodyBytes);
        position += 1;
        searching = true;
        return Fault;
    }
    position = end + 4;
    bodyLength = length;
    return Message;
}

MessageReader::Result MessageReader::next(QByteArray *body, QString *fault)
{
    if (searching && !resynchronize())
        return NeedMore;
    if (bodyLength < 0) {
        const Result header = readHeader(fault);
        if (header != Message)
            return header;
    }
    if (buffer.size() - position < bodyLength)
        return NeedMore;
    *body = buffer.mid(position, int(bodyLength));
    position += int(bodyLength);
    bodyLength = -1;
    compact();
    return Message;
}

} // namespace lsp
