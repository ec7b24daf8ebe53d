// Turns a project into the files of its exported form.
#pragma once

#include "common/initdatexport.h"

#include "workflows/exchange/exportedproject.h"
#include "workflows/project/projectmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace initdat {

// The exported form of a project read by readProjectModel. False with a
// one-line reason for a page that cannot be read, a password the exported
// form cannot keep, or two pages that would share a file; a page text that
// holds bytes that are not UTF-8 adds a warning (naming the page) to
// `warnings`.
[[nodiscard]] INITDATBLK_EXPORT bool exportedProjectFromModel(const ProjectModel &model,
                                                              ExportedProject *project,
                                                              QStringList *warnings,
                                                              QString *error);

// readProjectModel, then exportedProjectFromModel: the project read once,
// under one read scope. False with a one-line reason.
[[nodiscard]] INITDATBLK_EXPORT bool readProjectForExport(const QString &projectPath,
                                                          ExportedProject *project,
                                                          QStringList *warnings, QString *error);

// readProjectForExport for a host that writes the export's files: the
// symbols file is made straight from the table's bytes into
// project->symbolsFile and project->symbols stays empty; `unusualSymbols`
// gets the symbols that an import might refuse (StoredSymbolsFile), for the
// host's warnings. The project is read in one read scope. False with a
// one-line reason.
[[nodiscard]] INITDATBLK_EXPORT bool
readProjectForExportFiles(const QString &projectPath, ExportedProject *project,
                          QList<PrjSymbolEntry> *unusualSymbols, QStringList *warnings,
                          QString *error);

struct ExportedFile {
    QString path; // relative to the export directory
    QByteArray bytes;
};

// The symbols as 'symbol list' prints them and 'symbol import' reads them.
INITDATBLK_EXPORT QByteArray symbolsCsv(const QList<PrjSymbolEntry> &symbols);
// Every file of the exported form, in a fixed order: manifest, symbols
// (project.symbolsFile when it is set), attributes, then the pages in project
// order. The same project always gives the same bytes.
INITDATBLK_EXPORT QList<ExportedFile> exportedFiles(const ExportedProject &project);
// All files as one text, each after a line "### PATH (N bytes)", a line feed
// added behind a file that does not end with one.
INITDATBLK_EXPORT QByteArray exportedText(const QList<ExportedFile> &files);

} // namespace initdat
