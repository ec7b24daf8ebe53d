#include "workflows/check/pagefilescheck.h"

#include "workflows/exchange/exportedcheck.h"
#include "workflows/exchange/symbolscsv.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/utf8lines.h"

#include <plctypes.h>

#include <QFileInfo>
#include <QHash>

#include <memory>

namespace initdat {

// The V size of "TYPE" or "TYPE:VERSION"; without --plc, the largest V
// memory of the built-in types. 0 for an unknown type.
int plcVAreaSize(const QString &plc, bool given)
{
    if (given) {
        const int colon = plc.indexOf(QLatin1Char(':'));
        const QString type = colon < 0 ? plc : plc.left(colon);
        const QString version = colon < 0 ? QString() : plc.mid(colon + 1);
        return int(getPlcAddrRange(type, version, QStringLiteral("V")));
    }
    unsigned int largest = 0;
    for (const QString &type : knownPlcTypes())
        largest = qMax(largest, getPlcAddrRange(type, QString(), QStringLiteral("V")));
    return int(largest);
}

// Why --plc names no V memory: GENERIC takes its size as the version, every
// other known type needs none.
QString plcProblem(const QString &plc)
{
    const QString generic = QStringLiteral("GENERIC");
    const int colon = plc.indexOf(QLatin1Char(':'));
    const QString type = colon < 0 ? plc : plc.left(colon);
    if (type.compare(generic, Qt::CaseInsensitive) != 0) {
        return QStringLiteral("unknown PLC type '%1' (known: %2)")
            .arg(plc, knownPlcTypes().join(QLatin1String(", ")));
    }
    if (colon < 0 || plc.mid(colon + 1).trimmed().isEmpty())
        return QStringLiteral("%1 needs a version, its V memory size in bytes: --plc %1:65536")
            .arg(type);
    return QStringLiteral("'%1': the version of %2 is its V memory size in bytes, a decimal "
                          "number such as 65536 (--plc %2:65536)")
        .arg(plc, type);
}

// The symbols of the CSV as the lookup of the line checker: a name stands
// for its text when it is exactly the name of a symbol.
bool readSymbolLookup(const QString &path, syntax::SymbolLookup *lookup, QString *reason)
{
    auto table = std::make_shared<QHash<QString, QString>>();
    if (!path.isEmpty()) {
        QByteArray bytes;
        QString error;
        QString text;
        int line = 0;
        if (!readInput(path, &bytes, &error)) {
            *reason = error;
            return false;
        }
        QList<PrjSymbolEntry> symbols;
        if (!decodeUtf8Lines(bytes, &text, &line)) {
            error = QStringLiteral("not valid UTF-8");
        } else if (parseSymbolsCsv(text, &symbols, &line, &error)) {
            for (const PrjSymbolEntry &symbol : symbols)
                table->insert(symbol.name, symbol.text);
            error.clear();
        }
        if (!error.isEmpty()) {
            *reason = QStringLiteral("%1:%2: %3").arg(path, QString::number(line), error);
            return false;
        }
    }
    *lookup = [table](QString &name, QString *standsFor) {
        const auto it = table->constFind(name);
        if (it == table->constEnd())
            return syntax::symbolNotFound;
        *standsFor = it.value();
        return syntax::symbolFound;
    };
    return true;
}

// Each file is one page named by the file as given; its text as 'page add'
// would store it (a leading byte order mark dropped).
bool readPageFiles(const QStringList &files, QVector<codegen::SourcePage> *pages, QString *reason,
                   QString *subject)
{
    for (const QString &file : files) {
        QByteArray bytes;
        QString error;
        codegen::SourcePage page;
        int line = 0;
        *subject = file;
        if (!readInput(file, &bytes, &error)) {
            *reason = error;
            return false;
        }
        if (!decodeUtf8Lines(bytes, &page.text, &line)) {
            *reason = QStringLiteral("%1:%2: not valid UTF-8").arg(file, QString::number(line));
            return false;
        }
        if (page.text.startsWith(QChar(0xFEFF)))
            page.text.remove(0, 1);
        page.name = file;
        pages->append(page);
    }
    return true;
}

// One argument naming a directory: an exported project.
bool isExportDirectory(const QStringList &files)
{
    return files.size() == 1 && files.first() != QLatin1String("-") &&
           QFileInfo(files.first()).isDir();
}

bool readCheckInput(const CheckRequest &request, codegen::CompileInput *input, QString *reason,
                    QString *subject)
{
    if (isExportDirectory(request.files))
        return readExportedCheck(request.files.first(), input, reason, subject);
    input->vAreaSize = plcVAreaSize(request.plc, request.plcGiven);
    *subject = request.symbolsPath;
    if (!readSymbolLookup(request.symbolsPath, &input->lookup, reason))
        return false;
    return readPageFiles(request.files, &input->pages, reason, subject);
}

} // namespace initdat
