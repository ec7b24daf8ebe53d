/*
 * Routes framed JSON-RPC bodies to the Server's handlers and runs the blocking read and write loop
 * around it. handle parses a body and dispatches requests and notifications through two static
 * method tables, checked against the lifecycle state. Before initialize only initialize and exit
 * are acted on, after shutdown every request is refused, and after exit nothing is processed.
 * Every outgoing body passes through send, which frames it for the sink. runServer connects that
 * sink to a write loop on the output descriptor and feeds read chunks to a MessageReader, handling
 * each complete message before reading again.
 */
#include "lsp/server/lspserver.h"

#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/messagereader.h"

#include <QJsonObject>

#include <cerrno>
#include <malloc.h>
#include <unistd.h>

namespace lsp {

Server::Server(Sink output) : sink(std::move(output)) {}

const QHash<QString, Server::RequestHandler> &Server::requestHandlers()
{
    // A function-local static, built once on first use and shared by every Server.
    static const QHash<QString, RequestHandler> handlers = {
        {QStringLiteral("initialize"), &Server::initialize},
        {QStringLiteral("shutdown"), &Server::shutdown},
        {QStringLiteral("textDocument/hover"), &Server::hover},
        {QStringLiteral("textDocument/completion"), &Server::completion},
        {QStringLiteral("textDocument/definition"), &Server::definition},
        {QStringLiteral("textDocument/references"), &Server::references},
        {QStringLiteral("textDocument/documentSymbol"), &Server::documentSymbol},
        {QStringLiteral("textDocument/formatting"), &Server::formatting},
        {QStringLiteral("textDocument/codeAction"), &Server::codeAction},
        {QStringLiteral("textDocument/semanticTokens/full"), &Server::semanticTokens},
    };
    return handlers;
}

const QHash<QString, Server::NotificationHandler> &Server::notificationHandlers()
{
    static const QHash<QString, NotificationHandler> handlers = {
        {QStringLiteral("initialized"), &Server::initialized},
        {QStringLiteral("exit"), &Server::exit},
        {QStringLiteral("textDocument/didOpen"), &Server::didOpen},
        {QStringLiteral("textDocument/didChange"), &Server::didChange},
        {QStringLiteral("textDocument/didClose"), &Server::didClose},
        {QStringLiteral("textDocument/didSave"), &Server::didSave},
        {QStringLiteral("workspace/didChangeWatchedFiles"), &Server::didChangeWatchedFiles},
        {QStringLiteral("workspace/didChangeConfiguration"), &Server::didChangeConfiguration},
    };
    return handlers;
}

void Server::send(const QByteArray &body)
{
    sink(frame(body));
}

void Server::logMessage(const QString &message)
{
    QJsonObject params;
    params.insert(QStringLiteral("type"), 1); // error
    // The prefix marks the line as this server's in the client's log.
    params.insert(QStringLiteral("message"), QStringLiteral("initdat: ") + message);
    send(notificationBody(QStringLiteral("window/logMessage"), params));
}

void Server::frameFault(const QString &fault)
{
    // The frame is dropped and the session goes on with the next one.
    logMessage(QStringLiteral("dropped %1").arg(fault));
}

void Server::handle(const QByteArray &body)
{
    // After exit every further body is ignored, including any already buffered.
    if (state == Exited)
        return;
    const IncomingMessage message = parseMessage(body);
    switch (message.kind) {
    case IncomingMessage::Request:
        handleRequest(message.id, message.method, message.params);
        break;
    case IncomingMessage::Notification:
        handleNotification(message.method, message.params);
        break;
    case IncomingMessage::Response:
        break; // the replies to the server's own requests need no action
    case IncomingMessage::Invalid:
        // A fault starting with "not JSON" maps to ParseError, any other to InvalidRequest.
        send(errorBody(message.id,
                       message.fault.startsWith(QLatin1String("not JSON")) ? ParseError
                                                                           : InvalidRequest,
                       message.fault));
        break;
    }
}

void Server::handleRequest(const QJsonValue &id, const QString &method, const QJsonValue &params)
{
    // The state checks run before the lookup's result is used, so an unknown method before
    // initialize gets ServerNotInitialized, not MethodNotFound, and every request after shutdown,
    // a second shutdown included, gets InvalidRequest.
    const auto handler = requestHandlers().constFind(method);
    if (state == Uninitialized && method != QLatin1String("initialize")) {
        send(errorBody(id, ServerNotInitialized, QStringLiteral("the server is not initialized")));
        return;
    }
    if (state == ShutDown) {
        send(errorBody(id, InvalidRequest, QStringLiteral("the server is shut down")));
        return;
    }
    if (handler == requestHandlers().constEnd()) {
        send(errorBody(id, MethodNotFound, QStringLiteral("unknown method '%1'").arg(method)));
        return;
    }
    Failure failure;
    // Handlers report an error by setting failure.code; a code left at 0 sends the result, even a
    // null one.
    const QJsonValue result = (this->*handler.value())(params, &failure);
    if (failure.code != 0)
        send(errorBody(id, failure.code, failure.message));
    else
        send(resultBody(id, result));
}

void Server::handleNotification(const QString &method, const QJsonValue &params)
{
    const auto handler = notificationHandlers().constFind(method);
    // Before initialize only exit counts; other notifications are dropped,
    // as are unknown ones ("$/" ones may be ignored by the protocol).
    if (handler == notificationHandlers().constEnd())
        return;
    // Exit is let through before initialize so a client can end an uninitialized session; the exit
    // code is then 1, since shutdown never came.
    if (state == Uninitialized && method != QLatin1String("exit"))
        return;
    (this->*handler.value())(params);
}

int runServer(int input, int output)
{
    // Every check of a project takes a few megabytes of work tables for a
    // moment. A fixed threshold keeps such blocks in their own mappings, so
    // that they go back to the system when the check ends; otherwise the
    // allocator raises the threshold after the first free and keeps them, and
    // a server that runs all day holds its largest check forever.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Set by the sink when output cannot be written; the read loop then stops and the process
    // returns 1.
    bool writeFailed = false;
    Server server([output, &writeFailed](const QByteArray &frame) {
        qint64 done = 0;
        // Loops until the whole frame is written, since write may take only part of it; EINTR
        // retries, and any other result of zero or less marks the output dead, so every later
        // frame is dropped without a write.
        while (!writeFailed && done < frame.size()) {
            const ssize_t n =
                ::write(output, frame.constData() + done, size_t(frame.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                writeFailed = true;
            else
                done += n;
        }
    });
    MessageReader reader;
    // A message may span several reads, and one read may hold several messages.
    char chunk[65536];
    while (!server.finished() && !writeFailed) {
        const ssize_t n = ::read(input, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1; // the client went away without "exit"
        reader.append(chunk, n);
        // Every complete message already buffered is handled before the next read.
        for (;;) {
            QByteArray body;
            QString fault;
            const MessageReader::Result result = reader.next(&body, &fault);
            if (result == MessageReader::NeedMore)
                break;
            // A framing fault is logged to the client and reading goes on with the following
            // messages.
            if (result == MessageReader::Fault)
                server.frameFault(fault);
            else
                server.handle(body);
            // Stops right after exit, leaving any later buffered messages unhandled.
            if (server.finished())
                break;
        }
    }
    // Example: shutdown then exit gives 0, exit alone gives 1, and a dead output gives 1 either
    // way.
    return writeFailed ? 1 : server.exitCode();
}

} // namespace lsp
