// Which project each file belongs to, and the analysis of each project with
// the open documents in place of their files. A page file in the pages/
// folder of a directory holding an export manifest belongs to that exported
// project, as do the manifest and symbols.csv; any other page file is a
// project of its own, checked with the PLC type of the settings.
#pragma once

#include "lsp/analysis/lineindex.h"
#include "lsp/analysis/projectanalysis.h"
#include "lsp/server/documentstore.h"

#include "workflows/exchange/exportedproject.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace lsp {

class Workspace
{
public:
    explicit Workspace(const DocumentStore &openDocuments) : documents(openDocuments) {}

    // The PLC type ("TYPE[:VERSION]") of page files outside an export; an
    // empty text gives the largest V memory of the built-in types, as the
    // check of page files does. False with the reason when it names no V
    // memory; the setting is then left as it was.
    bool setPlc(const QString &plc, QString *reason);

    // The project of `path`: its export directory, or the path itself.
    QString projectOf(const QString &path);
    // The analysis of project `key`, built again when one of its inputs
    // changed since the last call.
    std::shared_ptr<const ProjectAnalysis> analysis(const QString &key);
    // An open document of the project of `path` changed (or was opened or
    // closed): the next analysis compiles again.
    void documentChanged(const QString &path);
    // Files of the project of `path` changed on disk: the next analysis reads
    // the project's files again.
    void fileChanged(const QString &path);
    // Projects with an analysis, and dropping one that nobody looks at.
    QStringList projects() const { return states.keys(); }
    void forget(const QString &key) { states.remove(key); }
    // True when `key` is an exported project's directory.
    bool isExport(const QString &key) const;

private:
    struct ProjectState {
        bool isExport = false;
        bool diskRead = false;
        bool diskOk = false;
        initdat::ExportedProject disk;
        QString diskFault;
        QString diskFaultPath;
        int diskFaultLine = 0;
        QSet<QString> bomPaths;
        QString symbolsText; // symbols.csv as on disk, for its row lines
        std::shared_ptr<ProjectAnalysis> analysis;
        std::shared_ptr<LineIndexCache> lineIndexCache = std::make_shared<LineIndexCache>();
    };

    void readDisk(const QString &root, ProjectState *state) const;
    void analyseExport(const QString &root, ProjectState *state) const;
    void analyseSymbols(ProjectAnalysis *analysis, const ProjectState &state) const;
    void analysePageFile(const QString &path, ProjectState *state) const;

    const DocumentStore &documents;
    QString plc;
    bool plcGiven = false;
    QHash<QString, ProjectState> states;
    QHash<QString, QString> projectOfPath;
};

} // namespace lsp
