#include "workflows/exchange/projectexport.h"

#include "workflows/exchange/csvreader.h"
#include "workflows/exchange/manifest.h"
#include "workflows/exchange/pagefilename.h"
#include "workflows/io/utf8lines.h"

#include "block/datapagerecord.h"

#include "compiler/initdatblkcompiler.h"

#include <prjobjectproperty.h>
#include <prjproject.h>
#include <prjtransaction.h>

#include <QHash>

namespace initdat {
namespace {

QString reasonOr(const QString &fallback)
{
    const QString reason = prjLastError();
    return reason.isEmpty() ? fallback : reason;
}

// The text as the library reads it (InitDatBlkCompiler::getDatBlock), from
// the stored bytes, so that bytes that are not UTF-8 are noticed: they are
// read as U+FFFD.
bool readPageText(const QString &projectPath, const QString &name, ExportedPage *page,
                  QStringList *warnings, QString *error)
{
    QByteArray content;
    QByteArray header;
    QByteArray textBytes;
    if (!getPrjObjectChildContent(projectPath, PrjInitDataPages, name, content) ||
        datapagerecord::decode(content, &header, &textBytes) ==
            datapagerecord::DecodeResult::Truncated) {
        // A name whose stored bytes are not UTF-8 is read with U+FFFD in
        // their place, and no page has that name.
        const QString reason =
            name.contains(QChar(QChar::ReplacementCharacter)) &&
                    prjLastError().startsWith(QLatin1String("there is no"))
                ? QStringLiteral("its name in the project is not UTF-8 (U+FFFD stands for the "
                                 "bytes that are not), so the page cannot be read by its name")
                : reasonOr(QStringLiteral("unreadable"));
        *error = QStringLiteral("cannot read page '%1': %2").arg(name, reason);
        return false;
    }
    page->text = QString::fromLocal8Bit(textBytes.constData(), textBytes.size());
    QString decoded;
    int badLine = 0;
    if (!decodeUtf8Lines(textBytes, &decoded, &badLine)) {
        warnings->append(QStringLiteral("page '%1': line %2 of its text holds bytes that are not "
                                        "UTF-8; the export writes U+FFFD in their place")
                             .arg(name, QString::number(badLine)));
    }
    return true;
}

bool readPage(const QString &projectPath, const QString &name, ExportedPage *page,
              QStringList *warnings, QString *error)
{
    page->name = name;
    page->file = pageFileName(name);
    if (!readPageText(projectPath, name, page, warnings, error))
        return false;
    PrjObjectProperty property;
    property.getFromPrj(projectPath, PrjInitDataPages, name);
    if (!prjLastError().isEmpty()) {
        *error =
            QStringLiteral("cannot read the password of page '%1': %2").arg(name, prjLastError());
        return false;
    }
    page->passwordEnabled = property.pwdEnable();
    page->hasPassword = property.pwdEnable() || !property.pwd().isEmpty();
    if (!page->hasPassword)
        return true;
    page->password = encodedPagePassword(property.pwd());
    // The export keeps the bytes a block keeps; an import must be able to
    // store a password that compiles to them again.
    QString restored;
    if (!decodePagePassword(page->password, &restored)) {
        *error = QStringLiteral("the password of page '%1' cannot be kept in the exported form: "
                                "its first 4 characters do not give 4 whole characters again")
                     .arg(name);
        return false;
    }
    return true;
}

} // namespace

bool readProjectForExport(const QString &projectPath, ExportedProject *project,
                          QStringList *warnings, QString *error)
{
    const PrjStoreReadScope scope(projectPath);
    if (!scope.isActive() ||
        !getPrjPlcTypeVersion(projectPath, project->plcType, project->plcVersion)) {
        *error = reasonOr(QStringLiteral("cannot read the project"));
        return false;
    }
    const QStringList names = getPrjObjectChildren(projectPath, PrjInitDataPages);
    if (names.isEmpty() && !prjLastError().isEmpty()) {
        *error = prjLastError();
        return false;
    }
    QHash<QString, QString> fileOwners; // lower-cased file name -> page name
    for (const QString &name : names) {
        ExportedPage page;
        if (!readPage(projectPath, name, &page, warnings, error))
            return false;
        // Two names with one file name would need a hash collision; it is
        // refused rather than resolved, so that file names stay stable.
        const QString key = page.file.toLower();
        if (fileOwners.contains(key)) {
            *error = QStringLiteral("pages '%1' and '%2' would share the file %3")
                         .arg(fileOwners.value(key), name, page.file);
            return false;
        }
        fileOwners.insert(key, name);
        project->pages.append(page);
    }
    bool ok = false;
    project->symbols = getPrjGlobalSymbols(projectPath, &ok);
    if (!ok) {
        *error = reasonOr(QStringLiteral("cannot read the symbols"));
        return false;
    }
    return true;
}

QByteArray symbolsCsv(const QList<PrjSymbolEntry> &symbols)
{
    QString text = QStringLiteral("name,text,comment\n");
    for (const PrjSymbolEntry &symbol : symbols) {
        text += csvField(symbol.name) + QLatin1Char(',') + csvField(symbol.text) +
                QLatin1Char(',') + csvField(symbol.comment) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QList<ExportedFile> exportedFiles(const ExportedProject &project)
{
    QList<ExportedFile> files;
    files.append({manifestFileName(), writeManifest(project)});
    files.append({symbolsFileName(), symbolsCsv(project.symbols)});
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
        text += QStringLiteral("### %1 (%2 bytes)\n")
                    .arg(file.path, QString::number(file.bytes.size()))
                    .toUtf8();
        text += file.bytes;
        if (!file.bytes.isEmpty() && !file.bytes.endsWith('\n'))
            text += '\n';
    }
    return text;
}

} // namespace initdat
