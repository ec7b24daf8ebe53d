// JSON-RPC 2.0 as the language server protocol uses it: a body is parsed
// with Qt's JSON reader into a request (method and id), a notification
// (method, no id) or a response, and replies are built as bodies.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace lsp {

// Error codes of JSON-RPC and of the protocol.
enum ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
};

struct IncomingMessage {
    enum Kind { Request, Notification, Response, Invalid };
    Kind kind = Invalid;
    QJsonValue id; // a number or a string for requests; null when unknown
    QString method;
    QJsonValue params;
    QString fault; // why the message is Invalid
};

// Parses one body. Invalid: not JSON, not an object, no "jsonrpc": "2.0",
// a method that is not a string, an id that is neither a number nor a string.
IncomingMessage parseMessage(const QByteArray &body);

QByteArray resultBody(const QJsonValue &id, const QJsonValue &result);
QByteArray errorBody(const QJsonValue &id, int code, const QString &message);
QByteArray notificationBody(const QString &method, const QJsonValue &params);
// The frame of a body: its Content-Length header, then the body.
QByteArray frame(const QByteArray &body);

} // namespace lsp
