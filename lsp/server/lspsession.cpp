// The lifecycle and document notifications of a session, and the
// diagnostics they lead to.
#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/lspjson.h"
#include "lsp/server/capabilities.h"
#include "lsp/server/lspserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lsp {
namespace {

// A missing or non-object part gives an empty object, whose uri then reads as an empty string.
QJsonObject textDocumentOf(const QJsonValue &params)
{
    return params.toObject().value(QStringLiteral("textDocument")).toObject();
}

// The watchers a client with dynamic registration is asked for: the files
// that make up an exported project.
QJsonObject watcherRegistration()
{
    QJsonArray watchers;
    // The globs cover a project's manifest, its symbol table and its page files.
    for (const char *pattern : {"**/initdat-manifest.txt", "**/symbols.csv", "**/pages/*.txt"}) {
        QJsonObject watcher;
        watcher.insert(QStringLiteral("globPattern"), QString::fromLatin1(pattern));
        watchers.append(watcher);
    }
    QJsonObject options;
    options.insert(QStringLiteral("watchers"), watchers);
    QJsonObject registration;
    registration.insert(QStringLiteral("id"), QStringLiteral("initdat-project-files"));
    registration.insert(QStringLiteral("method"),
                        QStringLiteral("workspace/didChangeWatchedFiles"));
    registration.insert(QStringLiteral("registerOptions"), options);
    QJsonObject params;
    params.insert(QStringLiteral("registrations"), QJsonArray{registration});
    return params;
}

} // namespace

QJsonValue Server::initialize(const QJsonValue &params, Failure *failure)
{
    // A second initialize is an error, not a reset.
    if (state != Uninitialized) {
        *failure = {InvalidRequest, QStringLiteral("the server is already initialized")};
        return QJsonValue();
    }
    const QJsonObject object = params.toObject();
    const QJsonValue plc = object.value(QStringLiteral("initializationOptions"))
                               .toObject()
                               .value(QStringLiteral("plc"));
    QString reason;
    // plc is optional: absent or not a string, the setting is left as is; a string that setPlc
    // refuses fails the whole initialize, and the state stays Uninitialized, so the client may try
    // again.
    if (plc.isString() && !workspace.setPlc(plc.toString(), &reason)) {
        *failure = {InvalidParams, QStringLiteral("initializationOptions.plc: ") + reason};
        return QJsonValue();
    }
    // Any missing link in the chain reads as false, so watchers are asked only of a client that
    // says it supports their dynamic registration.
    watchRegistration = object.value(QStringLiteral("capabilities"))
                            .toObject()
                            .value(QStringLiteral("workspace"))
                            .toObject()
                            .value(QStringLiteral("didChangeWatchedFiles"))
                            .toObject()
                            .value(QStringLiteral("dynamicRegistration"))
                            .toBool();
    // Set only after every check, so a failed initialize leaves the session uninitialized.
    state = Running;
    QJsonObject result;
    result.insert(QStringLiteral("capabilities"), serverCapabilities());
    result.insert(QStringLiteral("serverInfo"), serverInfo());
    return result;
}

void Server::initialized(const QJsonValue &)
{
    if (!watchRegistration)
        return;
    QJsonObject request;
    request.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    // The server's own request ids count up from 1; the client's reply arrives as a Response,
    // which handle ignores.
    request.insert(QStringLiteral("id"), QStringLiteral("initdat-%1").arg(nextRequestId++));
    request.insert(QStringLiteral("method"), QStringLiteral("client/registerCapability"));
    request.insert(QStringLiteral("params"), watcherRegistration());
    // Built as a raw body here rather than through a jsonrpc helper; send still frames it.
    send(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

QJsonValue Server::shutdown(const QJsonValue &, Failure *)
{
    // shutdownRequested is what makes a later exit end with 0.
    shutdownRequested = true;
    state = ShutDown;
    return QJsonValue();
}

void Server::exit(const QJsonValue &)
{
    // finished() turns true here, which ends the loop in runServer.
    state = Exited;
}

void Server::publish(const QString &path)
{
    // Only the project that path belongs to is analysed and diffed, so one edit sends
    // notifications just for the files whose diagnostics changed.
    const QString key = workspace.projectOf(path);
    const auto analysis = workspace.analysis(key);
    for (const QByteArray &body : publisher.update(key, *analysis))
        send(body);
}

void Server::publishAll()
{
    // Used when a change may touch any project, after watched files change or a new plc is set.
    for (const QString &key : workspace.projects()) {
        const auto analysis = workspace.analysis(key);
        for (const QByteArray &body : publisher.update(key, *analysis))
            send(body);
    }
}

void Server::didOpen(const QJsonValue &params)
{
    const QJsonObject document = textDocumentOf(params);
    const QString uri = document.value(QStringLiteral("uri")).toString();
    const QString path = uriToPath(uri);
    if (path.isEmpty()) {
        // The URI is cut to 200 characters in the log.
        logMessage(QStringLiteral("not a file URI: %1").arg(uri.left(200)));
        return;
    }
    // A missing text opens an empty document, and a missing version gives 0.
    documents.open(uri, path, document.value(QStringLiteral("text")).toString(),
                   document.value(QStringLiteral("version")).toInt());
    // The workspace is told before publish asks it for the project's analysis.
    workspace.documentChanged(path);
    publish(path);
}

void Server::didChange(const QJsonValue &params)
{
    const QJsonObject document = textDocumentOf(params);
    const QString path = uriToPath(document.value(QStringLiteral("uri")).toString());
    QString reason;
    // A refused change leaves the document at its previous text and version and publishes nothing;
    // the client learns of it only through the log.
    if (!documents.change(path, params.toObject().value(QStringLiteral("contentChanges")).toArray(),
                          document.value(QStringLiteral("version")).toInt(), &reason)) {
        logMessage(QStringLiteral("change of %1 not applied: %2").arg(path, reason));
        return;
    }
    workspace.documentChanged(path);
    publish(path);
}

void Server::didClose(const QJsonValue &params)
{
    const QString path = uriToPath(textDocumentOf(params).value(QStringLiteral("uri")).toString());
    // Closing a document that was never open is ignored.
    if (!documents.find(path))
        return;
    documents.close(path);
    const QString key = workspace.projectOf(path);
    // A project that is not an export exists only through the open page, so its published
    // diagnostics are cleared and the workspace drops it.
    if (!workspace.isExport(key)) {
        // A page file alone is checked only while it is open.
        for (const QByteArray &body : publisher.clear(key))
            send(body);
        workspace.forget(key);
        return;
    }
    // For an export the closed page is rechecked and its project republished.
    workspace.documentChanged(path);
    publish(path);
}

void Server::didSave(const QJsonValue &params)
{
    const QString path = uriToPath(textDocumentOf(params).value(QStringLiteral("uri")).toString());
    // The saved file is reported to the workspace, then its project is republished.
    workspace.fileChanged(path);
    publish(path);
}

void Server::didChangeWatchedFiles(const QJsonValue &params)
{
    const QJsonArray changes = params.toObject().value(QStringLiteral("changes")).toArray();
    for (const QJsonValue &change : changes) {
        const QString path = uriToPath(change.toObject().value(QStringLiteral("uri")).toString());
        // Entries that are not file URIs are skipped; every change is noted first, so the diffs go
        // out once after the whole batch.
        if (!path.isEmpty())
            workspace.fileChanged(path);
    }
    publishAll();
}

void Server::didChangeConfiguration(const QJsonValue &params)
{
    const QJsonValue plc = params.toObject()
                               .value(QStringLiteral("settings"))
                               .toObject()
                               .value(QStringLiteral("initdat"))
                               .toObject()
                               .value(QStringLiteral("plc"));
    QString reason;
    // A configuration without initdat.plc as a string changes nothing and publishes nothing.
    if (!plc.isString())
        return;
    if (!workspace.setPlc(plc.toString(), &reason)) {
        logMessage(QStringLiteral("setting initdat.plc: ") + reason);
        return;
    }
    // A new plc may change the diagnostics of every project, so all are republished.
    publishAll();
}

} // namespace lsp
