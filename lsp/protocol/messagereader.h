// The framing of the language server protocol: every message is a header of
// "Name: value" lines ended by an empty line, then a body of exactly
// Content-Length bytes. The reader takes bytes as they arrive and hands out
// whole bodies. A frame it cannot read is a fault; the reader then drops
// bytes up to the next "Content-Length" that starts a header, so that one bad
// frame (no length, a wrong length, a length beyond the limit) costs that
// frame only and the session goes on.
#pragma once

#include <QByteArray>
#include <QString>

namespace lsp {

// The largest body the server takes: a page of 10 MB in a JSON string, with
// room for escapes. A larger frame is a fault.
constexpr qint64 maxBodyBytes = qint64(64) << 20;
// The largest header block; real clients send one or two short lines.
constexpr int maxHeaderBytes = 8192;

class MessageReader
{
public:
    enum Result {
        NeedMore, // no whole frame yet
        Message,  // `*body` holds the next body
        Fault,    // a frame could not be read; `*fault` says why
    };

    void append(const char *data, qint64 size);
    // The next frame out of the bytes appended so far.
    Result next(QByteArray *body, QString *fault);

private:
    Result readHeader(QString *fault);
    // Drops bytes up to the next header that names a Content-Length; false
    // when the buffer holds none yet.
    bool resynchronize();
    void compact();

    QByteArray buffer;
    int position = 0;       // bytes of `buffer` already taken
    qint64 bodyLength = -1; // length of the body being read, -1 in a header
    bool searching = false; // after a fault: looking for the next header
};

} // namespace lsp
