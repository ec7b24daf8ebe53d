/*
 * Reads an export directory back into an ExportedProject, stopping at the first fault and
 * recording it with the file and manifest line a user can look up. The manifest is read and parsed
 * first. Then each listed page is checked and its file read, unlisted page files are looked for,
 * and last the symbols file is parsed. Every file goes through readText, which refuses links and
 * paths leaving the export before decoding the bytes with decodeUtf8Lines; Reader carries the
 * directory and the fault that every step fills.
 */
#include "cli/exportreader.h"

#include "cli/manifest.h"
#include "cli/pagename.h"
#include "cli/symbolscsv.h"
#include "cli/utf8lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace cli {

QString ImportFault::text() const
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message);
    return QStringLiteral("%1: %2").arg(file, message);
}

namespace {

struct Reader {
    QDir dir;
    ImportFault *fault;

    QString shown(const QString &relative) const { return dir.filePath(relative); }

    // Always false, so a step can record its fault and fail in one return statement; the path is
    // shown joined with the directory.
    bool bad(const QString &relative, int line, const QString &message) const
    {
        *fault = {shown(relative), line, message};
        return false;
    }
};

// The text of a file of the export; `whereLine` is the manifest line that
// names the file, used when the file itself cannot be read.
bool readText(const Reader &reader, const QString &relative, QString *text,
              const QString &where = QString(), int whereLine = 0)
{
    QByteArray bytes;
    QString error;
    QFile file(reader.dir.filePath(relative));
    // An export holds plain files only: a symbolic link (a page file, or the
    // pages directory, pointing elsewhere) would read a file from outside
    // the export into the project.
    const QFileInfo info(file);
    // Canonical paths resolve every link, so a file inside the export must start with the export's
    // own canonical path plus a slash; a pages directory linked to /tmp gives /tmp/a.txt, which
    // does not, and so counts as linked.
    const QString root = QFileInfo(reader.dir.path()).canonicalFilePath() + QLatin1Char('/');
    const bool linked =
        info.exists() && (info.isSymLink() || !info.canonicalFilePath().startsWith(root));
    // A missing file is not linked (exists is false) but fails isFile, so it reports "no such
    // file".
    if (linked || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason =
            linked ? QStringLiteral(
                         "a symbolic link or outside the export (an export holds plain files only)")
            : info.exists() ? QStringLiteral("not a readable file")
                            : QStringLiteral("no such file");
        // A page file that cannot be read is blamed on the manifest line naming it, for example
        // "exp/initdat-manifest.txt:7: pages/a.txt: no such file".
        if (whereLine > 0)
            return reader.bad(where, whereLine, QStringLiteral("%1: %2").arg(relative, reason));
        return reader.bad(relative, 0, reason);
    }
    bytes = file.readAll();
    int badLine = 0;
    if (!decodeUtf8Lines(bytes, text, &badLine))
        return reader.bad(relative, badLine, QStringLiteral("not valid UTF-8"));
    return true;
}

// A relative path inside the export: no absolute path, drive, backslash,
// empty, "." or ".." part.
bool isInsidePath(const QString &path)
{
    // Rejects "/abs" through its empty first part in the loop, "C:/x" through the colon and "a\b"
    // through the backslash; "pages/../x" and "a//b" fail in the loop below.
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return false;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool checkPageEntry(const Reader &reader, const ExportedPage &page, QHash<QString, int> *names,
                    QHash<QString, int> *files)
{
    const QString manifest = manifestFileName();
    QString reason;
    if (!checkNewPageName(page.name, &reason))
        return reader.bad(manifest, page.manifestLine, reason);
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
    // The password is decoded only to prove that it is one; the decoded text is dropped here.
    if (page.hasPassword) {
        QString password;
        if (!decodePagePassword(page.password, &password)) {
            return reader.bad(manifest, page.manifestLine,
                              QStringLiteral("password %1 is no password a page can have")
                                  .arg(QString::fromLatin1(page.password.toHex())));
        }
    }
    // Both hashes map to the manifest line of the first listing, which the duplicate messages
    // quote; they are filled only after every check above passed.
    names->insert(page.name, page.manifestLine);
    files->insert(key, page.manifestLine);
    return true;
}

bool readPages(const Reader &reader, ExportedProject *project)
{
    QHash<QString, int> names;
    QHash<QString, int> files;
    // Each entry is checked before its file is read, so a path outside the export is never opened.
    for (ExportedPage &page : project->pages) {
        if (!checkPageEntry(reader, page, &names, &files) ||
            !readText(reader, page.file, &page.text, manifestFileName(), page.manifestLine))
            return false;
    }
    // A page file that the manifest does not list is most likely a page
    // whose manifest line a merge lost. Hidden files (a file manager's or an
    // editor's) are no pages.
    const QDir pages(reader.dir.filePath(pagesDirectoryName()));
    // Without QDir::Hidden the listing skips hidden files; comparing lowercase paths matches the
    // lowercase keys of files, so "pages/A.txt" listed as "pages/a.txt" is not reported.
    for (const QString &name : pages.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        const QString relative = pagesDirectoryName() + QLatin1Char('/') + name;
        if (!files.contains(relative.toLower())) {
            return reader.bad(relative, 0,
                              QStringLiteral("not listed in %1").arg(manifestFileName()));
        }
    }
    return true;
}

bool readSymbols(const Reader &reader, QList<PrjSymbolEntry> *symbols)
{
    const QString file = symbolsFileName();
    QString text;
    if (!readText(reader, file, &text))
        return false;
    int line = 0;
    QString error;
    // On a bad record the parser's line points into the symbols file.
    if (!parseSymbolsCsv(text, symbols, &line, &error))
        return reader.bad(file, line, error);
    return true;
}

} // namespace

bool readExportDirectory(const QString &directory, ExportedProject *project, ImportFault *fault)
{
    const Reader reader{QDir(directory), fault};
    // QDir::exists is false both for a missing path and for a plain file; QFileInfo tells the two
    // apart for the message.
    if (!reader.dir.exists()) {
        const QString why = QFileInfo::exists(directory)
                                ? QStringLiteral("not a directory (give the directory that "
                                                 "'initdat export' wrote)")
                                : QStringLiteral("no such directory");
        *fault = {directory, 0, why};
        return false;
    }
    QString manifest;
    if (!readText(reader, manifestFileName(), &manifest))
        return false;
    ManifestFault manifestFault;
    if (!parseManifest(manifest, project, &manifestFault))
        return reader.bad(manifestFileName(), manifestFault.line, manifestFault.message);
    // Short-circuit: the symbols are read only when every page was read.
    return readPages(reader, project) && readSymbols(reader, &project->symbols);
}

} // namespace cli
