// Framing and JSON-RPC: frames split anywhere, several in one read, and
// frames that cannot be read skipped without losing the ones after them.
#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/messagereader.h"

#include <gtest/gtest.h>

namespace {

// Tests lsp::MessageReader framing and lsp::parseMessage classification. readAll takes every frame
// the reader can give at that moment, adding each body to the list and each Fault to *faults, and
// stops at NeedMore. Tests call it after each append so that frames are read as soon as they are
// whole. The framing tests feed streams cut into chunks, malformed headers, bodies beyond
// maxBodyBytes and headers beyond maxHeaderBytes, and require that frames following bad input are
// still read.
QList<QByteArray> readAll(lsp::MessageReader &reader, int *faults)
{
    QList<QByteArray> bodies;
    for (;;) {
        QByteArray body;
        QString fault;
        const auto result = reader.next(&body, &fault);
        if (result == lsp::MessageReader::NeedMore)
            return bodies;
        if (result == lsp::MessageReader::Fault)
            ++*faults;
        else
            bodies.append(body);
    }
}

TEST(LspFraming, FramesSplitAnywhereComeOutWhole)
{
    // The third frame is written by hand, and its lowercase header name, two spaces before the
    // length and extra Content-Type header are all accepted. The second body's "ü" takes two UTF-8
    // bytes.
    const QByteArray stream = lsp::frame("{\"a\":1}") + lsp::frame("{\"b\":\"\xc3\xbc\"}") +
                              "content-length:  2\r\nContent-Type: x\r\n\r\n{}";
    // A chunk of 1 splits every header and body byte by byte, while 1000 hands the whole stream
    // over at once.
    for (int chunk : {1, 2, 3, 7, 1000}) {
        lsp::MessageReader reader;
        QList<QByteArray> bodies;
        int faults = 0;
        for (int i = 0; i < stream.size(); i += chunk) {
            reader.append(stream.constData() + i, qMin(chunk, stream.size() - i));
            bodies += readAll(reader, &faults);
        }
        EXPECT_EQ(faults, 0) << chunk;
        EXPECT_EQ(bodies, (QList<QByteArray>{"{\"a\":1}", "{\"b\":\"\xc3\xbc\"}", "{}"})) << chunk;
    }
}

TEST(LspFraming, BadFramesAreFaultsAndReadingGoesOn)
{
    struct Case {
        QByteArray bad;
        const char *what;
    };
    const Case cases[] = {
        {"Content-Type: x\r\n\r\n", "no length"},
        {"Content-Length: -4\r\n\r\n", "negative length"},
        {"Content-Length: 12abc\r\n\r\n", "length not a number"},
        {"Content-Length 12\r\n\r\n", "no colon"},
        {"Content-Length: 99999999999\r\n\r\n", "length beyond the limit, no body sent"},
        {"Content-Length: 4294967296\r\n\r\n{\"a\":1}", "4 GiB claimed, a short body sent"},
        {"junk {} junk\r\n\r\n", "bytes that are no header"},
        {"Content-Length: 3\r\n\r\n{\"id\":1}", "length shorter than the body"},
    };
    for (const Case &c : cases) {
        lsp::MessageReader reader;
        const QByteArray stream = c.bad + lsp::frame("{\"ok\":1}") + lsp::frame("{}");
        reader.append(stream.constData(), stream.size());
        int faults = 0;
        const QList<QByteArray> bodies = readAll(reader, &faults);
        // The last case declares 3 bytes for an 8-byte body, so its first 3 bytes make a frame and
        // no fault is required there. Every other case must give at least one fault.
        EXPECT_GE(faults, c.bad.contains("{\"id\":1}") ? 0 : 1) << c.what;
        // Whatever came before, the frames after it are read.
        ASSERT_GE(bodies.size(), 2) << c.what;
        EXPECT_EQ(bodies.mid(bodies.size() - 2), (QList<QByteArray>{"{\"ok\":1}", "{}"})) << c.what;
    }
}

TEST(LspFraming, OversizedBodyIsDroppedNotKept)
{
    lsp::MessageReader reader;
    // The length is ten bytes over the limit, and the fault must come from the header alone,
    // before any body byte is sent.
    const qint64 length = lsp::maxBodyBytes + 10;
    const QByteArray header = "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    reader.append(header.constData(), header.size());
    int faults = 0;
    EXPECT_TRUE(readAll(reader, &faults).isEmpty());
    EXPECT_EQ(faults, 1);
    // The body then arrives in 1 MiB pieces. It must yield no body and no second fault, and the
    // frame after it must still be read.
    const QByteArray chunk(1 << 20, 'x');
    qint64 sent = 0;
    while (sent < length) {
        // The last piece is cut so that exactly `length` bytes are sent; an extra byte would run
        // into the next frame's header.
        const int n = int(qMin<qint64>(chunk.size(), length - sent));
        reader.append(chunk.constData(), n);
        sent += n;
    }
    const QByteArray next = lsp::frame("{}");
    reader.append(next.constData(), next.size());
    EXPECT_EQ(readAll(reader, &faults), QList<QByteArray>{"{}"});
    EXPECT_EQ(faults, 1);
}

TEST(LspFraming, EndlessHeaderIsRefused)
{
    lsp::MessageReader reader;
    // 100 bytes past maxHeaderBytes with no blank line ending the header must give one fault
    // rather than a wait for more.
    const QByteArray junk(lsp::maxHeaderBytes + 100, 'h');
    reader.append(junk.constData(), junk.size());
    int faults = 0;
    readAll(reader, &faults);
    EXPECT_EQ(faults, 1);
}

TEST(LspJsonRpc, MessagesAreClassified)
{
    struct Case {
        QByteArray body;
        lsp::IncomingMessage::Kind kind;
    };
    // An id may be a number or a string. An object id, a non-string method or a missing "jsonrpc"
    // makes a message Invalid, as does an object holding only "jsonrpc".
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})",
         lsp::IncomingMessage::Request},
        {R"({"jsonrpc":"2.0","id":"a","method":"x"})", lsp::IncomingMessage::Request},
        {R"({"jsonrpc":"2.0","method":"exit"})", lsp::IncomingMessage::Notification},
        {R"({"jsonrpc":"2.0","id":3,"result":null})", lsp::IncomingMessage::Response},
        {R"({"jsonrpc":"2.0","id":{},"method":"x"})", lsp::IncomingMessage::Invalid},
        {R"({"jsonrpc":"2.0","id":1,"method":5})", lsp::IncomingMessage::Invalid},
        {R"({"id":1,"method":"x"})", lsp::IncomingMessage::Invalid},
        {R"({"jsonrpc":"2.0"})", lsp::IncomingMessage::Invalid},
        {"not json", lsp::IncomingMessage::Invalid},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lsp::parseMessage(c.body).kind, c.kind) << c.body.constData();
    // JSON that is no object is an invalid request, not a parse error.
    for (const QByteArray body : {"42", "\"initialize\"", "null", "[]"})
        EXPECT_EQ(lsp::parseMessage(body).fault, "not a JSON object") << body.constData();
    // Truncated JSON fails to parse, and its fault text begins with "not JSON".
    EXPECT_TRUE(lsp::parseMessage("{\"a\":").fault.startsWith("not JSON"));
}

} // namespace
