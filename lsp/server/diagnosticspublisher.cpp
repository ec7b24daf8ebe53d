/*
 * Turns a project analysis into per-file diagnostic arrays and sends only what changed.
 * diagnosticsByUri gathers each page's diagnostics, then adds file-level entries for the
 * hidden-error count, the notices of a refused compile and the analysis fault. It also adds empty
 * entries for the manifest and symbols file. DiagnosticsPublisher::update compares that map with
 * the one last sent for the same project key. It builds a publishDiagnostics body for every new or
 * changed URI, and an empty one for each URI that had diagnostics and has dropped out. clear
 * empties every non-empty URI of a key and forgets it.
 */
#include "lsp/server/diagnosticspublisher.h"

#include "lsp/analysis/diagnosticjson.h"
#include "lsp/protocol/jsonrpc.h"
#include "lsp/protocol/lspjson.h"

#include <QJsonObject>

namespace lsp {
namespace {

QByteArray publishBody(const QString &uri, const QJsonArray &diagnostics)
{
    QJsonObject params;
    params.insert(QStringLiteral("uri"), uri);
    params.insert(QStringLiteral("diagnostics"), diagnostics);
    return notificationBody(QStringLiteral("textDocument/publishDiagnostics"), params);
}

} // namespace

QHash<QString, QJsonArray> diagnosticsByUri(const ProjectAnalysis &analysis)
{
    QHash<QString, QJsonArray> byUri;
    // Every page starts with an empty array, so a page whose errors are all gone still has an
    // entry that update can compare with what was sent before.
    for (const QString &uri : analysis.pageUris)
        byUri.insert(uri, QJsonArray());
    const QVector<codegen::Diagnostic> &diagnostics = analysis.output.diagnostics;
    for (const codegen::Diagnostic &d : diagnostics) {
        // A diagnostic whose page index is out of range is dropped, not attached to any file.
        if (d.pageIndex >= 0 && d.pageIndex < analysis.pageUris.size())
            byUri[analysis.pageUris.at(d.pageIndex)].append(diagnosticJson(analysis, d));
    }
    // The check keeps the first errors only; the count says how many more.
    const int hidden = analysis.output.errorCount - diagnostics.size();
    // Example: errorCount 250 with 200 kept gives hidden 50, and the note goes on the page and
    // line of the last kept diagnostic; with none kept there is no line to attach it to, so no
    // note is added.
    if (hidden > 0 && !diagnostics.isEmpty()) {
        const codegen::Diagnostic &last = diagnostics.last();
        byUri[analysis.pageUris.value(last.pageIndex)].append(fileDiagnosticJson(
            last.line, QStringLiteral("%1 more errors are not shown (initdat check lists them all)")
                           .arg(hidden)));
    }
    // A compile that is refused as a whole says why in its notices.
    if (analysis.output.outcome == codegen::CompileOutput::Refused) {
        const QString where = analysis.manifestPath.isEmpty() ? analysis.pageUris.value(0)
                                                              : pathToUri(analysis.manifestPath);
        for (const QString &notice : analysis.output.notices)
            byUri[where].append(fileDiagnosticJson(0, notice));
    }
    if (!analysis.fault.isEmpty())
        byUri[pathToUri(analysis.faultPath)].append(
            fileDiagnosticJson(analysis.faultLine, analysis.fault));
    // operator[] without assignment inserts an empty array, so the manifest and symbols file are
    // always in the map; once a fault shown on one of them is gone, update then sends an empty
    // list for it.
    if (!analysis.manifestPath.isEmpty())
        byUri[pathToUri(analysis.manifestPath)];
    if (!analysis.symbolsPath.isEmpty())
        byUri[analysis.symbolsUri];
    return byUri;
}

QList<QByteArray> DiagnosticsPublisher::update(const QString &key, const ProjectAnalysis &analysis)
{
    QList<QByteArray> bodies;
    const QHash<QString, QJsonArray> now = diagnosticsByUri(analysis);
    // operator[] creates an empty record for a key seen for the first time, so its first update
    // publishes every URI in now, empty ones included.
    QHash<QString, QJsonArray> &before = sent[key];
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        // A URI that left the project is cleared only if the last list sent for it was non-empty;
        // an empty one needs no message.
        if (!now.contains(it.key()) && !it.value().isEmpty())
            bodies.append(publishBody(it.key(), QJsonArray()));
    }
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto old = before.constFind(it.key());
        // A URI never sent before, or whose array differs from the last one sent, is published; an
        // equal array sends nothing.
        if (old == before.constEnd() ? true : old.value() != it.value())
            bodies.append(publishBody(it.key(), it.value()));
    }
    // The whole map is recorded, so the next update diffs against exactly what this call left on
    // the client.
    before = now;
    return bodies;
}

QList<QByteArray> DiagnosticsPublisher::clear(const QString &key)
{
    QList<QByteArray> bodies;
    // take removes the record, so a later update for the same key starts fresh and resends every
    // URI.
    const QHash<QString, QJsonArray> before = sent.take(key);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (!it.value().isEmpty())
            bodies.append(publishBody(it.key(), QJsonArray()));
    }
    return bodies;
}

} // namespace lsp
