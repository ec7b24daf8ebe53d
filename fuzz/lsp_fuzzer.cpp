// The language server's framing and dispatch on arbitrary client bytes. The
// first byte picks the form of the rest: even, the bytes are the stream as a
// client would send it (headers and bodies); odd, each line is one body and
// gets a correct frame, so that the fuzzer reaches the handlers with JSON
// of its own. Whatever comes in, every frame the server sends must read back
// as one JSON-RPC object, and the server must never crash or hang.
#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/messagereader.h"
#include "lsp/server/lspserver.h"
#include "support/fuzzsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

void checkReply(const QByteArray &frame)
{
    lsp::MessageReader reader;
    reader.append(frame.constData(), frame.size());
    QByteArray body;
    QString fault;
    FUZZ_CHECK(reader.next(&body, &fault) == lsp::MessageReader::Message);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    FUZZ_CHECK(document.isObject());
    FUZZ_CHECK(document.object().value(QStringLiteral("jsonrpc")).toString() ==
               QLatin1String("2.0"));
    FUZZ_CHECK(reader.next(&body, &fault) == lsp::MessageReader::NeedMore);
}

QByteArray framedLines(const QByteArray &text)
{
    QByteArray stream;
    for (const QByteArray &line : text.split('\n'))
        stream += lsp::frame(line);
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixLocalEncoding();
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QByteArray stream = (data[0] & 1) ? framedLines(rest) : rest;

    lsp::Server server(checkReply);
    lsp::MessageReader reader;
    // Fed in pieces of varying size, as reads from a pipe arrive.
    int position = 0;
    int piece = 1;
    while (position < stream.size() && !server.finished()) {
        const int n = qMin(piece, stream.size() - position);
        reader.append(stream.constData() + position, n);
        position += n;
        piece = piece * 3 % 1021 + 1;
        for (;;) {
            QByteArray body;
            QString fault;
            const lsp::MessageReader::Result result = reader.next(&body, &fault);
            if (result == lsp::MessageReader::NeedMore)
                break;
            if (result == lsp::MessageReader::Fault)
                server.frameFault(fault);
            else
                server.handle(body);
            if (server.finished())
                break;
        }
    }
    return 0;
}
