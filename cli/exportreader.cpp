#include "cli/exportreader.h"

#include "cli/cliio.h"
#include "cli/csvreader.h"
#include "cli/manifest.h"
#include "cli/pagename.h"
#include "cli/symbolname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace cli {

QString ImportFault::text() const
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
    return QStringLiteral("%1: %2").arg(file, message);
}

namespace {

struct Reader {
    QDir dir;
    ImportFault *fault;

    QString shown(const QString &relative) const { return dir.filePath(relative); }

    bool bad(const QString &relative, int line, const QString &message) const
    {
        *fault = {shown(relative), line, message};
        return false;
    }
};

// Decodes the file line by line, so that bytes that are not UTF-8 are
// reported with the line that holds them. The text is kept exactly.
bool decodeLines(const QByteArray &bytes, QString *text, int *badLine)
{
    const QList<QByteArray> lines = bytes.split('\n');
    QStringList decoded;
    for (int i = 0; i < lines.size(); ++i) {
        QString line;
        if (!decodeUtf8(lines.at(i), &line)) {
            *badLine = i + 1;
            return false;
        }
        decoded.append(line);
    }
    *text = decoded.join(QLatin1Char('\n'));
    return true;
}

// The text of a file of the export; `whereLine` is the manifest line that
// names the file, used when the file itself cannot be read.
bool readText(const Reader &reader, const QString &relative, QString *text,
              const QString &where = QString(), int whereLine = 0)
{
    QByteArray bytes;
    QString error;
    QFile file(reader.dir.filePath(relative));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = QFileInfo::exists(file.fileName())
                                   ? QStringLiteral("not a readable file")
                                   : QStringLiteral("no such file");
        if (whereLine > 0)
            return reader.bad(where, whereLine, QStringLiteral("%1: %2").arg(relative, reason));
        return reader.bad(relative, 0, reason);
    }
    bytes = file.readAll();
    int badLine = 0;
    if (!decodeLines(bytes, text, &badLine))
        return reader.bad(relative, badLine, QStringLiteral("not valid UTF-8"));
    return true;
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
                              .arg(page.name)
                              .arg(names->value(page.name)));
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
                              .arg(page.file)
                              .arg(files->value(key)));
    }
    if (page.hasPassword) {
        QString password;
        if (!decodePagePassword(page.password, &password)) {
            return reader.bad(manifest, page.manifestLine,
                              QStringLiteral("password %1 is no password a page can have")
                                  .arg(QString::fromLatin1(page.password.toHex())));
        }
    }
    names->insert(page.name, page.manifestLine);
    files->insert(key, page.manifestLine);
    return true;
}

bool readPages(const Reader &reader, ExportedProject *project)
{
    QHash<QString, int> names;
    QHash<QString, int> files;
    for (ExportedPage &page : project->pages) {
        if (!checkPageEntry(reader, page, &names, &files) ||
            !readText(reader, page.file, &page.text, manifestFileName(), page.manifestLine))
            return false;
    }
    // A page file that the manifest does not list is most likely a page
    // whose manifest line a merge lost.
    const QDir pages(reader.dir.filePath(pagesDirectoryName()));
    for (const QString &name : pages.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString relative = pagesDirectoryName() + QLatin1Char('/') + name;
        if (!files.contains(relative.toLower())) {
            return reader.bad(relative, 0,
                              QStringLiteral("not listed in %1").arg(manifestFileName()));
        }
    }
    return true;
}

bool collectSymbols(const Reader &reader, const QList<CsvRecord> &records,
                    QList<PrjSymbolEntry> *symbols)
{
    const QString file = symbolsFileName();
    QHash<QString, int> firstLine;
    for (int i = 1; i < records.size(); ++i) {
        const CsvRecord &record = records.at(i);
        if (record.fields.size() < 2 || record.fields.size() > 3) {
            return reader.bad(file, record.line,
                              QStringLiteral("expected name,text[,comment] but found %1 fields")
                                  .arg(record.fields.size()));
        }
        const PrjSymbolEntry symbol{record.fields.at(0), record.fields.at(1),
                                    record.fields.value(2)};
        if (!isUsableSymbolName(symbol.name)) {
            return reader.bad(
                file, record.line,
                QStringLiteral("'%1' is not a symbol name a page line can use").arg(symbol.name));
        }
        if (symbol.text.trimmed().isEmpty())
            return reader.bad(file, record.line,
                              QStringLiteral("symbol '%1' has no text").arg(symbol.name));
        if (firstLine.contains(symbol.name)) {
            return reader.bad(file, record.line,
                              QStringLiteral("symbol '%1' is already defined on line %2")
                                  .arg(symbol.name)
                                  .arg(firstLine.value(symbol.name)));
        }
        firstLine.insert(symbol.name, record.line);
        symbols->append(symbol);
    }
    return true;
}

bool readSymbols(const Reader &reader, QList<PrjSymbolEntry> *symbols)
{
    const QString file = symbolsFileName();
    QString text;
    if (!readText(reader, file, &text))
        return false;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<CsvRecord> records;
    int errorLine = 0;
    QString error;
    if (!parseCsv(text, &records, &errorLine, &error))
        return reader.bad(file, errorLine, error);
    const QStringList full = {QStringLiteral("name"), QStringLiteral("text"),
                              QStringLiteral("comment")};
    if (records.isEmpty() ||
        (records.first().fields != full && records.first().fields != full.mid(0, 2))) {
        return reader.bad(file, records.isEmpty() ? 1 : records.first().line,
                          QStringLiteral("the first line must be the header name,text,comment"));
    }
    return collectSymbols(reader, records, symbols);
}

} // namespace

bool readExportDirectory(const QString &directory, ExportedProject *project, ImportFault *fault)
{
    const Reader reader{QDir(directory), fault};
    if (!reader.dir.exists()) {
        *fault = {directory, 0, QStringLiteral("no such directory")};
        return false;
    }
    QString manifest;
    if (!readText(reader, manifestFileName(), &manifest))
        return false;
    ManifestFault manifestFault;
    if (!parseManifest(manifest, project, &manifestFault))
        return reader.bad(manifestFileName(), manifestFault.line, manifestFault.message);
    return readPages(reader, project) && readSymbols(reader, &project->symbols);
}

} // namespace cli
