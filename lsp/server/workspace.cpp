/*
 * Maps each file path to a project key and keeps, per key, a cached disk read and the last
 * analysis, building that analysis only when it is asked for and has been cleared. A key is either
 * an export directory holding a manifest or a single page file. For a directory, analysis() reads
 * the export once through readDisk, puts open documents from the DocumentStore in place of their
 * files, merges symbols.csv and runs the check. For a single page, it checks that page with the V
 * area size of the PLC setting. documentChanged drops only the analysis, fileChanged also drops
 * the disk cache and the path mapping, and setPlc drops the analyses of page-file projects.
 */
#include "lsp/server/workspace.h"

#include "lsp/analysis/clientlines.h"
#include "lsp/protocol/lspjson.h"

#include "workflows/check/pagefilescheck.h"
#include "workflows/exchange/exportmap.h"
#include "workflows/exchange/exportreader.h"
#include "workflows/exchange/symbolscsv.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/utf8lines.h"

#include <QDir>
#include <QFileInfo>

namespace lsp {
namespace {

// The byte order mark as the first character of decoded text; pages are checked without it, and
// whether it was there is kept in pageHasBom.
const QChar byteOrderMark(0xFEFF);

QString joined(const QString &root, const QString &file)
{
    // cleanPath folds doubled separators and "." or ".." so that keys and hash lookups compare
    // equal, e.g. "/p/" and "pages/A.txt" give "/p/pages/A.txt".
    return QDir::cleanPath(root + QLatin1Char('/') + file);
}

bool hasManifest(const QString &directory)
{
    // isFile, so a directory that carries the manifest's name does not make a project.
    return QFileInfo(joined(directory, initdat::manifestFileName())).isFile();
}

// A file's text as UTF-8, bounded; false with the reason.
bool readText(const QString &path, QString *text, QString *reason)
{
    // Fails with the reason from readInput first; only bytes that were read are decoded.
    QByteArray bytes;
    int badLine = 0;
    if (!initdat::readInput(path, &bytes, reason))
        return false;
    // On bad UTF-8 the reason names the first failing line as "path:line".
    if (!initdat::decodeUtf8Lines(bytes, text, &badLine)) {
        *reason = QStringLiteral("%1:%2: not valid UTF-8").arg(path, QString::number(badLine));
        return false;
    }
    return true;
}

} // namespace

bool Workspace::setPlc(const QString &newPlc, QString *reason)
{
    // A blank or whitespace-only setting counts as not given and is passed on to plcVAreaSize as
    // such.
    const bool given = !newPlc.trimmed().isEmpty();
    // The type is checked before anything is stored, so a rejected type leaves plc and plcGiven as
    // they were.
    if (initdat::plcVAreaSize(newPlc, given) <= 0) {
        *reason = initdat::plcProblem(newPlc);
        return false;
    }
    plc = newPlc;
    plcGiven = given;
    // Only page-file projects read the PLC setting, so export analyses and all disk caches stay.
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (!it->isExport)
            it->analysis.reset();
    }
    return true;
}

QString Workspace::projectOf(const QString &path)
{
    // Memoized; fileChanged clears the whole map so that paths are classified again after a
    // manifest appears or goes.
    const auto known = projectOfPath.constFind(path);
    if (known != projectOfPath.constEnd())
        return known.value();
    const QFileInfo info(path);
    const QString directory = info.path();
    QString key = path;
    // The manifest and symbols file belong to their directory when it holds a manifest; e.g.
    // "/p/pages/DATA1.txt" maps to "/p" when "/p" holds a manifest, and otherwise to itself.
    if ((info.fileName() == initdat::manifestFileName() ||
         info.fileName() == initdat::symbolsFileName()) &&
        hasManifest(directory)) {
        key = directory;
    } else if (QFileInfo(directory).fileName() == initdat::pagesDirectoryName()) {
        const QString root = QFileInfo(directory).path();
        if (hasManifest(root))
            key = root;
    }
    // Cached even when the key is the path itself.
    projectOfPath.insert(path, key);
    return key;
}

bool Workspace::isExport(const QString &key) const
{
    // constFind rather than operator[], so asking about an unknown key creates no state and gives
    // false.
    const auto it = states.constFind(key);
    return it != states.constEnd() && it->isExport;
}

void Workspace::documentChanged(const QString &path)
{
    const QString key = projectOf(path);
    // A project with no state has nothing to reset; the disk cache stays because open text
    // overrides it on the next build anyway.
    auto it = states.find(key);
    if (it != states.end())
        it->analysis.reset();
}

void Workspace::fileChanged(const QString &path)
{
    // A manifest that appears or goes moves files between projects.
    projectOfPath.clear();
    // Classified after the map is cleared, so the project is found by what is on disk now.
    const auto it = states.find(projectOf(path));
    if (it == states.end())
        return; // no project of it is checked
    // Clearing diskRead makes the next analyseExport call readDisk again; the analysis is dropped
    // so that next call happens.
    it->diskRead = false;
    it->disk = initdat::ExportedProject();
    it->bomPaths.clear();
    it->analysis.reset();
}

std::shared_ptr<const ProjectAnalysis> Workspace::analysis(const QString &key)
{
    // operator[] creates a state for an unseen key, so the key shows up in projects() from then
    // on.
    ProjectState &state = states[key];
    if (state.analysis)
        return state.analysis;
    // Decided on each rebuild: an empty key is never an export, and a key that is a directory on
    // disk is one.
    state.isExport = key != QString() && QFileInfo(key).isDir();
    if (state.isExport)
        analyseExport(key, &state);
    else
        analysePageFile(key, &state);
    return state.analysis;
}

void Workspace::readDisk(const QString &root, ProjectState *state) const
{
    // Set before reading, so a failed read is not retried until fileChanged clears it.
    state->diskRead = true;
    initdat::ImportFault fault;
    QStringList bomFiles;
    QStringList readFiles;
    state->diskOk = initdat::readExportDirectory(root, &state->disk, &fault, &bomFiles, &readFiles);
    if (!state->diskOk) {
        state->diskFault = fault.message;
        // A fault that names no file is reported on the manifest.
        state->diskFaultPath = fault.file.isEmpty() ? joined(root, initdat::manifestFileName())
                                                    : QDir::cleanPath(fault.file);
        state->diskFaultLine = fault.line;
        return;
    }
    // Cleaned so the paths match those built by joined() in analyseExport.
    for (const QString &file : bomFiles)
        state->bomPaths.insert(QDir::cleanPath(file));
    QString reason;
    // A symbols file that cannot be read leaves empty text for the row lines; the symbols read
    // with the export stay in use.
    if (!readText(joined(root, initdat::symbolsFileName()), &state->symbolsText, &reason))
        state->symbolsText.clear();
}

void Workspace::analyseSymbols(ProjectAnalysis *analysis, const ProjectState &state) const
{
    // Starts from the disk symbols; an open symbols.csv replaces them only when it parses, and a
    // parse error is recorded without overwriting an earlier fault.
    analysis->symbols = state.disk.symbols;
    QString csvText = state.symbolsText;
    if (const OpenDocument *open = documents.find(analysis->symbolsPath)) {
        QList<PrjSymbolEntry> symbols;
        int line = 0;
        QString error;
        if (initdat::parseSymbolsCsv(open->text, &symbols, &line, &error)) {
            analysis->symbols = symbols;
            csvText = open->text;
        } else if (analysis->fault.isEmpty()) {
            analysis->fault = error;
            analysis->faultPath = analysis->symbolsPath;
            analysis->faultLine = line;
        }
    }
    // The row lines come from the same text whose symbols are used: the open text when it parsed,
    // otherwise the disk text.
    analysis->symbolRows = symbolRowLines(csvText);
    analysis->symbolsText = csvText;
}

void Workspace::analyseExport(const QString &root, ProjectState *state) const
{
    if (!state->diskRead)
        readDisk(root, state);
    auto analysis = std::make_shared<ProjectAnalysis>();
    // Stored in the state before it is filled, so an early return still leaves a cached analysis;
    // the line index cache is shared across rebuilds of the project.
    state->analysis = analysis;
    analysis->lineIndexCache = state->lineIndexCache;
    analysis->root = root;
    analysis->manifestPath = joined(root, initdat::manifestFileName());
    analysis->symbolsPath = joined(root, initdat::symbolsFileName());
    analysis->symbolsUri = pathToUri(analysis->symbolsPath);
    // After a disk fault the analysis has paths and the fault but no pages and no output.
    if (!state->diskOk) {
        analysis->fault = state->diskFault;
        analysis->faultPath = state->diskFaultPath;
        analysis->faultLine = state->diskFaultLine;
        return;
    }
    // A copy, so putting open texts in place does not touch the cached disk read.
    initdat::ExportedProject project = state->disk;
    for (initdat::ExportedPage &page : project.pages) {
        const QString path = joined(root, page.file);
        bool bom = state->bomPaths.contains(path);
        QString uri = pathToUri(path);
        if (const OpenDocument *open = documents.find(path)) {
            page.text = open->text;
            // For an open page the mark is judged from the editor's text and then removed; a
            // closed page keeps what readDisk recorded.
            bom = page.text.startsWith(byteOrderMark);
            if (bom)
                page.text.remove(0, 1);
            uri = open->uri; // replies name a document as its client does
        }
        analysis->pagePaths.append(path);
        analysis->pageUris.append(uri);
        analysis->pageHasBom.append(bom);
        analysis->pageHasLoneCr.append(hasLoneCarriageReturn(page.text));
    }
    analyseSymbols(analysis.get(), *state);
    // The compile uses the merged symbols, which may come from the open symbols.csv.
    project.symbols = analysis->symbols;
    QString error;
    if (!initdat::compileInputOfExport(project, &analysis->input, &error)) {
        analysis->fault = error;
        analysis->faultPath = analysis->manifestPath;
        analysis->faultLine = 0;
        return;
    }
    // Named as the check of the export directory names them.
    for (int i = 0; i < analysis->input.pages.size(); ++i)
        analysis->input.pages[i].name = analysis->pagePaths.at(i);
    analysis->input.collectValues = false;
    analysis->output = codegen::checkPages(analysis->input, maxDiagnostics);
}

void Workspace::analysePageFile(const QString &path, ProjectState *state) const
{
    auto analysis = std::make_shared<ProjectAnalysis>();
    state->analysis = analysis;
    analysis->lineIndexCache = state->lineIndexCache;
    codegen::SourcePage page;
    page.name = path;
    QString uri = pathToUri(path);
    // The open document wins over the file; a closed page file is read again on every rebuild,
    // since page-file projects keep no disk cache.
    if (const OpenDocument *open = documents.find(path)) {
        page.text = open->text;
        uri = open->uri;
    } else {
        QString reason;
        // A read failure leaves no pages and no output, with faultLine at its default.
        if (!readText(path, &page.text, &reason)) {
            analysis->fault = reason;
            analysis->faultPath = path;
            return;
        }
    }
    // The mark is checked on both open and disk text, unlike exports, where closed files rely on
    // the disk reader.
    const bool bom = page.text.startsWith(byteOrderMark);
    if (bom)
        page.text.remove(0, 1);
    analysis->pagePaths.append(path);
    analysis->pageUris.append(uri);
    analysis->pageHasBom.append(bom);
    analysis->pageHasLoneCr.append(hasLoneCarriageReturn(page.text));
    // Uses the current PLC setting; setPlc drops these analyses so they pick up a new one.
    analysis->input.vAreaSize = initdat::plcVAreaSize(plc, plcGiven);
    analysis->input.pages.append(page);
    analysis->input.collectValues = false;
    analysis->output = codegen::checkPages(analysis->input, maxDiagnostics);
}

} // namespace lsp
