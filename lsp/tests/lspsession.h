// A client for tests: drives a Server in memory, frames its output back
// into messages, and keeps the diagnostics last published for each URI.
#pragma once

#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/lspjson.h"
#include "lsp/protocol/messagereader.h"
#include "lsp/server/lspserver.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// Runs an lsp::Server in the same process for tests. The server's output callback appends each
// frame to a MessageReader, and after every message handed to the server, drain splits the
// buffered bytes into bodies. It queues responses, logs notifications and keeps the last
// diagnostics published for each URI. request looks for its answer right after handle returns, so
// it only sees responses written during that call. Tests call initialize first, then open and
// change documents by file path, which uri turns into a URI.
class TestClient
{
public:
    TestClient()
        : server(
              [this](const QByteArray &frame) { reader.append(frame.constData(), frame.size()); })
    {
    }

    // Every message goes through here, so drain runs after the server has handled it.
    void sendBody(const QByteArray &body)
    {
        server.handle(body);
        drain();
    }
    void notify(const QString &method, const QJsonObject &params)
    {
        QJsonObject message{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
        sendBody(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }
    // The response to a request (its "result" or "error" object whole).
    QJsonObject request(const QString &method, const QJsonObject &params)
    {
        // Ids start at 1 and grow per client, so the response to each request can be told apart.
        const int id = nextId++;
        QJsonObject message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
        sendBody(QJsonDocument(message).toJson(QJsonDocument::Compact));
        // Earlier unmatched responses stay queued, and takeAt removes the match so it is returned
        // only once. An id that is missing or not a number reads as -1 and never matches.
        for (int i = 0; i < responses.size(); ++i) {
            if (responses.at(i).value("id").toInt(-1) == id)
                return responses.takeAt(i);
        }
        // No response with this id was written while the message was handled; result() then reads
        // "result" from this empty object.
        return QJsonObject();
    }
    QJsonValue result(const QString &method, const QJsonObject &params)
    {
        return request(method, params).value("result");
    }
    void initialize(const QJsonObject &options = QJsonObject())
    {
        // The handshake is the initialize request followed by the initialized notification, and
        // initializationOptions is sent only when options is non-empty.
        QJsonObject params{{"processId", QJsonValue()}, {"capabilities", QJsonObject()}};
        if (!options.isEmpty())
            params.insert("initializationOptions", options);
        request("initialize", params);
        notify("initialized", QJsonObject());
    }
    void open(const QString &path, const QString &text)
    {
        // Opening always sends version 1, while change draws from a counter shared by all
        // documents that starts sending at 2.
        notify("textDocument/didOpen", {{"textDocument", QJsonObject{{"uri", uri(path)},
                                                                     {"languageId", "initdat-page"},
                                                                     {"version", 1},
                                                                     {"text", text}}}});
    }
    void change(const QString &path, const lsp::Range &range, const QString &text)
    {
        // A single ranged edit that replaces the range with text.
        QJsonObject change{{"range", lsp::toJson(range)}, {"text", text}};
        notify("textDocument/didChange",
               {{"textDocument", QJsonObject{{"uri", uri(path)}, {"version", ++version}}},
                {"contentChanges", QJsonArray{change}}});
    }
    static QString uri(const QString &path) { return lsp::pathToUri(path); }
    // A URI that nothing was published for yields an empty array.
    QJsonArray diagnosticsOf(const QString &path) const { return diagnostics.value(uri(path)); }

    lsp::Server server;
    QList<QJsonObject> responses;     // responses not yet taken
    QList<QJsonObject> notifications; // every notification, in order
    // Each publish replaces the URI's array whole, so an empty publish clears it.
    QHash<QString, QJsonArray> diagnostics;
    // Counts publishDiagnostics notifications, so a test can compare the count before and after a
    // step.
    int publishCount = 0;

private:
    void drain()
    {
        QByteArray body;
        QString fault;
        // Stops when the reader needs more bytes or reports a fault.
        while (reader.next(&body, &fault) == lsp::MessageReader::Message) {
            const QJsonObject message = QJsonDocument::fromJson(body).object();
            // A message without "method" is a reply and is queued for request. Anything with a
            // method is logged as a notification, even if it has an id.
            if (!message.contains("method")) {
                responses.append(message);
                continue;
            }
            notifications.append(message);
            if (message.value("method").toString() == "textDocument/publishDiagnostics") {
                const QJsonObject params = message.value("params").toObject();
                diagnostics.insert(params.value("uri").toString(),
                                   params.value("diagnostics").toArray());
                ++publishCount;
            }
        }
    }

    lsp::MessageReader reader;
    int nextId = 1;
    int version = 1;
};

// The parent directory is created first. If the file cannot be opened, nothing is written and
// nothing is reported.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
