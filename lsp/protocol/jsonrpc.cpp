/*
 * Reads one JSON-RPC body into an IncomingMessage and builds the reply, error and notification
 * bodies the server sends, each a compact JSON object carrying jsonrpc 2.0, then frames them with
 * a Content-Length header. parseMessage checks the body step by step and stops at the first fault,
 * leaving kind Invalid and fault holding the reason.
 */
#include "lsp/protocol/jsonrpc.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace lsp {
namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject envelope()
{
    QJsonObject object;
    object.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    return object;
}

} // namespace

IncomingMessage parseMessage(const QByteArray &body)
{
    IncomingMessage message;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        // Qt reads only objects and arrays at the top; a lone number, string
        // or null is JSON all the same, just not a message.
        QJsonParseError wrapped{};
        // For body 42 the first read fails but [42] parses, so the fault says not an object rather
        // than not JSON; the offset reported is the one from the first read.
        QJsonDocument::fromJson('[' + body + ']', &wrapped);
        message.fault = wrapped.error == QJsonParseError::NoError
                            ? QStringLiteral("not a JSON object")
                            : QStringLiteral("not JSON: %1 at byte %2")
                                  .arg(error.errorString(), QString::number(error.offset));
        return message;
    }
    if (!document.isObject()) {
        message.fault = QStringLiteral("not a JSON object");
        return message;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("jsonrpc")).toString() != QLatin1String("2.0")) {
        message.fault = QStringLiteral("no \"jsonrpc\": \"2.0\"");
        return message;
    }
    const QJsonValue id = object.value(QStringLiteral("id"));
    const bool hasId = object.contains(QStringLiteral("id"));
    // An id of null, a boolean, an object or an array is a fault.
    if (hasId && !id.isDouble() && !id.isString()) {
        message.fault = QStringLiteral("an id that is neither a number nor a string");
        return message;
    }
    message.id = hasId ? id : QJsonValue();
    const QJsonValue method = object.value(QStringLiteral("method"));
    // No method: with an id this is a response to one of the server's own requests; its result and
    // error are not checked here.
    if (method.isUndefined()) {
        message.kind = hasId ? IncomingMessage::Response : IncomingMessage::Invalid;
        if (!hasId)
            message.fault = QStringLiteral("neither a method nor an id");
        return message;
    }
    if (!method.isString()) {
        message.fault = QStringLiteral("a method that is not a string");
        return message;
    }
    message.method = method.toString();
    // Left undefined when the key is absent.
    message.params = object.value(QStringLiteral("params"));
    message.kind = hasId ? IncomingMessage::Request : IncomingMessage::Notification;
    return message;
}

QByteArray resultBody(const QJsonValue &id, const QJsonValue &result)
{
    QJsonObject object = envelope();
    object.insert(QStringLiteral("id"), id);
    // A missing result means null in this protocol; undefined would drop it.
    object.insert(QStringLiteral("result"), result.isUndefined() ? QJsonValue() : result);
    return compact(object);
}

QByteArray errorBody(const QJsonValue &id, int code, const QString &message)
{
    QJsonObject error;
    error.insert(QStringLiteral("code"), code);
    error.insert(QStringLiteral("message"), message);
    QJsonObject object = envelope();
    // An unknown id, as for a body that could not be parsed, is sent as null.
    object.insert(QStringLiteral("id"), id.isUndefined() ? QJsonValue() : id);
    object.insert(QStringLiteral("error"), error);
    return compact(object);
}

QByteArray notificationBody(const QString &method, const QJsonValue &params)
{
    QJsonObject object = envelope();
    object.insert(QStringLiteral("method"), method);
    // Undefined params drop the key, as an undefined result would above.
    object.insert(QStringLiteral("params"), params);
    return compact(object);
}

QByteArray frame(const QByteArray &body)
{
    // Content-Length counts the body's bytes, not its characters.
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace lsp
