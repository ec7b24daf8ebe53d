#include "workflows/exchange/exportreader.h"

#include "workflows/exchange/exportdirectory.h"
#include "workflows/exchange/manifest.h"
#include "workflows/exchange/symbolscsv.h"
#include "workflows/io/utf8lines.h"
#include "workflows/project/pagename.h"

#include "compiler/initdatblkcompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <fcntl.h>

namespace initdat {

QString ImportFault::text() const
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message);
    return QStringLiteral("%1: %2").arg(file, message);
}

namespace {

struct Reader {
    QString directory;
    Fd root;
    ImportFault *fault;
    QStringList *readFiles;
    qint64 bytesRead = 0;

    QString shown(const QString &relative) const { return QDir(directory).filePath(relative); }

    bool bad(const QString &relative, int line, const QString &message) const
    {
        *fault = {shown(relative), line, message};
        return false;
    }
};

// Where a fault of a file is reported: at the manifest line that names the
// file when there is one, else at the file itself.
struct Origin {
    QString file;
    int line = 0;
};

bool badOrigin(const Reader &reader, const QString &relative, const Origin &origin,
               const QString &reason)
{
    if (origin.line > 0)
        return reader.bad(origin.file, origin.line, QStringLiteral("%1: %2").arg(relative, reason));
    return reader.bad(relative, 0, reason);
}

// Opens the file `relative` ('/' separated, checked to stay inside) through
// its directories one by one, none of them a link.
bool openInside(const Reader &reader, const QString &relative, const Origin &origin, Fd *file)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    Fd dir;
    int at = reader.root.get();
    for (int i = 0; i + 1 < parts.size(); ++i) {
        Fd next;
        const OpenResult result = openDirectoryAt(at, parts.at(i).toUtf8(), &next);
        // A missing directory is reported as the file that is missing.
        if (result == OpenResult::Missing)
            return badOrigin(reader, relative, origin, openFailure(result, false));
        if (result != OpenResult::Ok) {
            const QString part = QStringList(parts.mid(0, i + 1)).join(QLatin1Char('/'));
            return badOrigin(reader, part, origin, openFailure(result, true));
        }
        dir = std::move(next);
        at = dir.get();
    }
    const OpenResult result = openFileAt(at, parts.last().toUtf8(), file);
    if (result != OpenResult::Ok)
        return badOrigin(reader, relative, origin, openFailure(result, false));
    return true;
}

// The bytes of a file of the export, at most `cap` of them and no more than
// the export's total cap.
bool readBytes(Reader &reader, const QString &relative, qint64 cap, const Origin &origin,
               QByteArray *bytes)
{
    Fd file;
    if (!openInside(reader, relative, origin, &file))
        return false;
    const qint64 left = maxExportBytes - reader.bytesRead;
    const qint64 limit = std::min(cap, left);
    const ReadResult result = readAtMost(file.get(), limit, bytes);
    if (result == ReadResult::TooLarge) {
        const QString why =
            limit < cap
                ? QStringLiteral("the export is larger than %1 MiB, the most an import reads")
                      .arg(maxExportBytes >> 20)
                : QStringLiteral("larger than %1 MiB, the most an import reads for this file")
                      .arg(cap >> 20);
        return reader.bad(relative, 0, why);
    }
    if (result == ReadResult::Failed)
        return reader.bad(relative, 0, QStringLiteral("cannot read: %1").arg(systemReason()));
    reader.bytesRead += bytes->size();
    reader.readFiles->append(reader.shown(relative));
    return true;
}

bool decodeText(const Reader &reader, const QString &relative, const QByteArray &bytes,
                QString *text)
{
    int badLine = 0;
    if (!decodeUtf8Lines(bytes, text, &badLine))
        return reader.bad(relative, badLine, QStringLiteral("not valid UTF-8"));
    return true;
}

bool readText(Reader &reader, const QString &relative, qint64 cap, QString *text,
              const Origin &origin = {})
{
    QByteArray bytes;
    return readBytes(reader, relative, cap, origin, &bytes) &&
           decodeText(reader, relative, bytes, text);
}

// A relative path inside the export: no absolute path, drive, backslash,
// empty, "." or ".." part.
bool isInsidePath(const QString &path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return false;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The checks that 'page add' and 'page password' make, so that an import
// stores nothing those commands refuse.
QString pageEntryRefusal(const ExportedPage &page, int position)
{
    QString reason;
    if (!checkNewPageName(page.name, &reason))
        return reason;
    if (position > InitDatBlkCompiler::maxPageCount) {
        return QStringLiteral("page '%1' is page %2; a project holds at most %3 pages, the most "
                              "that a compile takes")
            .arg(page.name, QString::number(position),
                 QString::number(InitDatBlkCompiler::maxPageCount));
    }
    QString password;
    if (page.hasPassword &&
        (!decodePagePassword(page.password, &password) || !isPagePasswordText(password))) {
        return QStringLiteral("password %1 is no password a page can have")
            .arg(QString::fromLatin1(page.password.toHex()));
    }
    return QString();
}

bool checkPageEntry(const Reader &reader, const ExportedPage &page, int position,
                    QHash<QString, int> *names, QHash<QString, int> *files)
{
    const QString manifest = manifestFileName();
    const QString refusal = pageEntryRefusal(page, position);
    if (!refusal.isEmpty())
        return reader.bad(manifest, page.manifestLine, refusal);
    if (names->contains(page.name)) {
        return reader.bad(manifest, page.manifestLine,
                          QStringLiteral("page '%1' is already listed on line %2")
                              .arg(page.name, QString::number(names->value(page.name))));
    }
    if (!isInsidePath(page.file)) {
        return reader.bad(
            manifest, page.manifestLine,
            QStringLiteral("'%1' is not a relative path inside the export").arg(page.file));
    }
    // One file for two pages, also where the file system ignores case.
    const QString key = page.file.toLower();
    if (files->contains(key)) {
        return reader.bad(manifest, page.manifestLine,
                          QStringLiteral("file '%1' is already used on line %2")
                              .arg(page.file, QString::number(files->value(key))));
    }
    names->insert(page.name, page.manifestLine);
    files->insert(key, page.manifestLine);
    return true;
}

// A page file that the manifest does not list is most likely a page whose
// manifest line a merge lost. Hidden files (a file manager's or an editor's)
// are no pages; a link is refused wherever it is, and a name is compared as
// the bytes it has, so that a name that is not UTF-8 is refused alike.
bool checkUnlisted(const Reader &reader, const QHash<QString, int> &files)
{
    const QString pagesName = pagesDirectoryName();
    Fd pages;
    const OpenResult opened = openDirectoryAt(reader.root.get(), pagesName.toUtf8(), &pages);
    if (opened == OpenResult::Missing)
        return true;
    if (opened != OpenResult::Ok)
        return reader.bad(pagesName, 0, openFailure(opened, true));
    QList<DirEntry> entries;
    QString reason;
    if (!listDirectory(pages.get(), &entries, &reason))
        return reader.bad(pagesName, 0, QStringLiteral("cannot read: %1").arg(reason));
    for (const DirEntry &entry : entries) {
        const QString relative = pagesName + QLatin1Char('/') + shownName(entry.name);
        if (entry.kind == EntryKind::SymLink)
            return reader.bad(relative, 0, openFailure(OpenResult::SymLink, false));
        const bool pageLike =
            entry.kind == EntryKind::File && entry.name.toLower().endsWith(".txt");
        if (entry.name.startsWith('.') || !pageLike)
            continue;
        if (!isUtf8Name(entry.name) || !files.contains(relative.toLower())) {
            return reader.bad(relative, 0,
                              QStringLiteral("not listed in %1").arg(manifestFileName()));
        }
    }
    return true;
}

bool readPages(Reader &reader, ExportedProject *project, QStringList *bomFiles)
{
    QHash<QString, int> names;
    QHash<QString, int> files;
    int position = 0;
    for (ExportedPage &page : project->pages) {
        ++position;
        if (!checkPageEntry(reader, page, position, &names, &files) ||
            !readText(reader, page.file, maxPageFileBytes, &page.text,
                      {manifestFileName(), page.manifestLine}))
            return false;
        // The same rule as 'page add': a leading byte order mark marks the
        // encoding and is no part of the text.
        if (page.text.startsWith(QChar(0xFEFF))) {
            page.text.remove(0, 1);
            bomFiles->append(reader.shown(page.file));
        }
    }
    return checkUnlisted(reader, files);
}

bool readSymbols(Reader &reader, ExportedProject *project, ExportSymbols form)
{
    const QString file = symbolsFileName();
    QByteArray bytes;
    if (!readBytes(reader, file, maxSymbolsFileBytes, {}, &bytes))
        return false;
    // The common file goes to the store as its bytes; any other, and every
    // fault, is read as text.
    if (form == ExportSymbols::Bytes) {
        PrjSymbolTable table;
        if (parsePlainSymbolsCsv(bytes, &table)) {
            project->symbolTable = std::move(table);
            return true;
        }
    }
    QString text;
    if (!decodeText(reader, file, bytes, &text))
        return false;
    int line = 0;
    QString error;
    if (!parseSymbolsCsv(text, &project->symbols, &line, &error))
        return reader.bad(file, line, error);
    return true;
}

} // namespace

bool readExportDirectory(const QString &directory, ExportedProject *project, ImportFault *fault,
                         QStringList *bomFiles, QStringList *readFiles, ExportSymbols symbols)
{
    Reader reader{directory, Fd(), fault, readFiles};
    // The directory the user names may be reached through a link; nothing
    // inside it may.
    reader.root =
        Fd(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reader.root.isOpen()) {
        const QString why = QFileInfo::exists(directory)
                                ? QStringLiteral("not a directory (give the directory that "
                                                 "'initdat export' wrote)")
                                : QStringLiteral("no such directory");
        *fault = {directory, 0, why};
        return false;
    }
    QString manifest;
    if (!readText(reader, manifestFileName(), maxManifestBytes, &manifest))
        return false;
    ManifestFault manifestFault;
    if (!parseManifest(manifest, project, &manifestFault))
        return reader.bad(manifestFileName(), manifestFault.line, manifestFault.message);
    return readPages(reader, project, bomFiles) && readSymbols(reader, project, symbols);
}

} // namespace initdat
