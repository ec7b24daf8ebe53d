/*
 * Builds the exported form of a project and turns it into a list of files. readProjectForExport
 * and readProjectForExportFiles read a ProjectModel from the store and pass it to
 * exportedProjectFromModel. That function converts each page through exportedPage and stops at the
 * first failure, leaving `error` set and `project` partly filled. The files variant skips the
 * model's symbols and takes ready-made CSV bytes from readStoredSymbolsFile, which exportedFiles
 * then prefers over symbolsCsv. exportedText joins such a file list into one text.
 */
#include "workflows/exchange/projectexport.h"

#include "workflows/exchange/csvreader.h"
#include "workflows/exchange/manifest.h"
#include "workflows/exchange/pagefilename.h"
#include "workflows/exchange/storedsymbolsfile.h"
#include "workflows/project/storereason.h"

#include <prjtransaction.h>

#include <QHash>

namespace initdat {
namespace {

// Name and file are set before any check, so a failing page still carries them. Warnings are only
// appended, never cleared, so they pile up across all pages of one export.
bool exportedPage(const ProjectPage &source, ExportedPage *page, QStringList *warnings,
                  QString *error)
{
    page->name = source.name;
    page->file = pageFileName(source.name);
    if (!source.unreadable.isEmpty()) {
        *error = QStringLiteral("cannot read page '%1': %2").arg(source.name, source.unreadable);
        return false;
    }
    page->text = source.text;
    // A positive value names the first bad line, and the page still exports; zero or less adds no
    // warning.
    if (source.firstNonUtf8Line > 0) {
        warnings->append(QStringLiteral("page '%1': line %2 of its text holds bytes that are not "
                                        "UTF-8; the export writes U+FFFD in their place")
                             .arg(source.name, QString::number(source.firstNonUtf8Line)));
    }
    page->passwordEnabled = source.passwordEnabled;
    // A page counts as protected when protection is on, even with an empty password, or when a
    // password is stored while protection is off; only such a page gets an encoded password.
    page->hasPassword = source.passwordEnabled || !source.password.isEmpty();
    if (!page->hasPassword)
        return true;
    page->password = encodedPagePassword(source.password);
    // The export keeps the bytes a block keeps; an import must be able to
    // store a password that compiles to them again.
    QString restored;
    // The decode is a round-trip check only: `restored` is discarded, and a password that does not
    // decode fails the whole export.
    if (!decodePagePassword(page->password, &restored)) {
        *error = QStringLiteral("the password of page '%1' cannot be kept in the exported form: "
                                "its first 4 characters do not give 4 whole characters again")
                     .arg(source.name);
        return false;
    }
    return true;
}

} // namespace

bool exportedProjectFromModel(const ProjectModel &model, ExportedProject *project,
                              QStringList *warnings, QString *error)
{
    project->plcType = model.plcType;
    project->plcVersion = model.plcVersion;
    project->pages.clear();
    project->pages.reserve(model.pages.size());
    // Keyed by the lower-cased file name, so two files whose names differ only in letter case
    // count as one file and are refused.
    QHash<QString, QString> fileOwners; // lower-cased file name -> page name
    for (const ProjectPage &source : model.pages) {
        ExportedPage page;
        if (!exportedPage(source, &page, warnings, error))
            return false;
        // Two names with one file name would need a hash collision; it is
        // refused rather than resolved, so that file names stay stable.
        const QString key = page.file.toLower();
        if (fileOwners.contains(key)) {
            *error = QStringLiteral("pages '%1' and '%2' would share the file %3")
                         .arg(fileOwners.value(key), source.name, page.file);
            return false;
        }
        fileOwners.insert(key, source.name);
        project->pages.append(page);
    }
    project->symbols = model.symbols;
    return true;
}

bool readProjectForExport(const QString &projectPath, ExportedProject *project,
                          QStringList *warnings, QString *error)
{
    ProjectModel model;
    ProjectFault fault;
    if (!readProjectModel(projectPath, &model, &fault)) {
        *error = fault.text();
        return false;
    }
    return exportedProjectFromModel(model, project, warnings, error);
}

bool readProjectForExportFiles(const QString &projectPath, ExportedProject *project,
                               QList<PrjSymbolEntry> *unusualSymbols, QStringList *warnings,
                               QString *error)
{
    // Pages and symbols of one state of the project.
    const PrjStoreReadScope scope(projectPath);
    ProjectModel model;
    ProjectFault fault;
    // Symbols are skipped here because the store's table is read once more below, straight into
    // CSV bytes.
    if (!readProjectModel(projectPath, &model, &fault, ModelSymbols::Skip)) {
        *error = fault.text();
        return false;
    }
    StoredSymbolsFile symbols;
    if (!readStoredSymbolsFile(projectPath, &symbols)) {
        *error = storeReason(QStringLiteral("cannot read the symbols"));
        return false;
    }
    if (!exportedProjectFromModel(model, project, warnings, error))
        return false;
    project->symbolsFile = symbols.csv;
    *unusualSymbols = symbols.unusual;
    return true;
}

QByteArray symbolsCsv(const QList<PrjSymbolEntry> &symbols)
{
    QString text = QStringLiteral("name,text,comment\n");
    // Quotes aside, the text is as long as the fields and their separators.
    int length = text.size();
    for (const PrjSymbolEntry &symbol : symbols)
        length += symbol.name.size() + symbol.text.size() + symbol.comment.size() + 3;
    text.reserve(length);
    for (const PrjSymbolEntry &symbol : symbols) {
        appendCsvField(&text, symbol.name);
        text += QLatin1Char(',');
        appendCsvField(&text, symbol.text);
        text += QLatin1Char(',');
        appendCsvField(&text, symbol.comment);
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

QList<ExportedFile> exportedFiles(const ExportedProject &project)
{
    QList<ExportedFile> files;
    files.append({manifestFileName(), writeManifest(project)});
    // A set symbolsFile is used byte for byte; only an empty one makes the CSV from
    // project.symbols.
    files.append({symbolsFileName(), project.symbolsFile.isEmpty() ? symbolsCsv(project.symbols)
                                                                   : project.symbolsFile});
    // Page texts are kept byte for byte: git must not turn their line ends.
    files.append({gitAttributesFileName(), QByteArray("* -text\n")});
    for (const ExportedPage &page : project.pages)
        files.append({page.file, page.text.toUtf8()});
    return files;
}

QByteArray exportedText(const QList<ExportedFile> &files)
{
    QByteArray text;
    for (const ExportedFile &file : files) {
        // Example: a page of 12 bytes gets the line "### <its file> (12 bytes)". The count is of
        // UTF-8 bytes, not of characters.
        text += QStringLiteral("### %1 (%2 bytes)\n")
                    .arg(file.path, QString::number(file.bytes.size()))
                    .toUtf8();
        text += file.bytes;
        // No line feed is added to an empty file, so its header line is followed directly by the
        // next header.
        if (!file.bytes.isEmpty() && !file.bytes.endsWith('\n'))
            text += '\n';
    }
    return text;
}

} // namespace initdat
