// The language server's session: the lifecycle the protocol fixes
// (initialize, requests, shutdown, exit), the dispatch of every message to
// its handler, and the diagnostics sent after each change. It reads nothing
// and writes nothing itself: bodies come in through handle() and frames go
// out through the sink, so that tests and the fuzz target drive it in memory.
#pragma once

#include "lsp/protocol/lspjson.h"
#include "lsp/server/diagnosticspublisher.h"
#include "lsp/server/documentstore.h"
#include "lsp/server/workspace.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace lsp {

class Server
{
public:
    using Sink = std::function<void(const QByteArray &frame)>;
    explicit Server(Sink sink);

    // One message body as the framing hands it over.
    void handle(const QByteArray &body);
    // A frame the framing could not read: the client is told in its log.
    void frameFault(const QString &fault);
    // True after "exit"; the process then ends with exitCode().
    bool finished() const { return state == Exited; }
    int exitCode() const { return shutdownRequested ? 0 : 1; }

    // A request's failure: a JSON-RPC error code and message.
    struct Failure {
        int code = 0;
        QString message;
    };
    using RequestHandler = QJsonValue (Server::*)(const QJsonValue &params, Failure *failure);
    using NotificationHandler = void (Server::*)(const QJsonValue &params);

private:
    enum State { Uninitialized, Running, ShutDown, Exited };

    void handleRequest(const QJsonValue &id, const QString &method, const QJsonValue &params);
    void handleNotification(const QString &method, const QJsonValue &params);
    void send(const QByteArray &body);
    void logMessage(const QString &message);
    void publish(const QString &path);
    void publishAll();

    // Lifecycle and documents (lspsession.cpp).
    QJsonValue initialize(const QJsonValue &params, Failure *failure);
    QJsonValue shutdown(const QJsonValue &params, Failure *failure);
    void initialized(const QJsonValue &params);
    void exit(const QJsonValue &params);
    void didOpen(const QJsonValue &params);
    void didChange(const QJsonValue &params);
    void didClose(const QJsonValue &params);
    void didSave(const QJsonValue &params);
    void didChangeWatchedFiles(const QJsonValue &params);
    void didChangeConfiguration(const QJsonValue &params);

    // Features (lspfeatures.cpp).
    QJsonValue hover(const QJsonValue &params, Failure *failure);
    QJsonValue completion(const QJsonValue &params, Failure *failure);
    QJsonValue definition(const QJsonValue &params, Failure *failure);
    QJsonValue references(const QJsonValue &params, Failure *failure);
    QJsonValue documentSymbol(const QJsonValue &params, Failure *failure);
    QJsonValue formatting(const QJsonValue &params, Failure *failure);
    QJsonValue codeAction(const QJsonValue &params, Failure *failure);
    QJsonValue semanticTokens(const QJsonValue &params, Failure *failure);

    // The analysis and page of the document a request names; false with
    // the failure when the document is none the server knows.
    struct Target {
        std::shared_ptr<const ProjectAnalysis> analysis;
        int page = -1; // -1: the project's symbols.csv
    };
    bool target(const QJsonValue &params, Target *found, Failure *failure);
    // A request at one position of a page (hover, completion, definition):
    // the position taken from the client's lines, the result given back on
    // them.
    using PositionFeature = QJsonValue (*)(const ProjectAnalysis &, int, const Position &);
    QJsonValue atPosition(const QJsonValue &params, Failure *failure, PositionFeature feature);

    static const QHash<QString, RequestHandler> &requestHandlers();
    static const QHash<QString, NotificationHandler> &notificationHandlers();

    Sink sink;
    State state = Uninitialized;
    bool shutdownRequested = false;
    bool watchRegistration = false;
    int nextRequestId = 1;
    DocumentStore documents;
    Workspace workspace{documents};
    DiagnosticsPublisher publisher;
};

// Runs a session over two file descriptors until "exit" or the end of the
// input; returns the process exit code.
int runServer(int input, int output);

} // namespace lsp
