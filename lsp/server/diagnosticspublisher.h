// What the client is told about each file's diagnostics: after every
// analysis only the files whose diagnostics changed are sent again, so that
// an edit of one page of a large project sends one notification, not one
// per page.
#pragma once

#include "lsp/analysis/projectanalysis.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

namespace lsp {

class DiagnosticsPublisher
{
public:
    // The publishDiagnostics bodies for project `key` after `analysis`:
    // every file of the project whose diagnostics differ from what was sent
    // last, including files that no longer have any.
    QList<QByteArray> update(const QString &key, const ProjectAnalysis &analysis);
    // Bodies that clear every file of project `key`.
    QList<QByteArray> clear(const QString &key);

private:
    QHash<QString, QHash<QString, QJsonArray>> sent; // project -> URI -> diagnostics
};

// The diagnostics of each file of `analysis`, by URI; every page is present.
QHash<QString, QJsonArray> diagnosticsByUri(const ProjectAnalysis &analysis);

} // namespace lsp
