#include "workflows/exchange/symbolscsv.h"

#include "workflows/exchange/csvreader.h"
#include "workflows/project/symbolname.h"

#include <QHash>

namespace initdat {
namespace {

QString checkSymbol(const PrjSymbolEntry &symbol, const QHash<QString, int> &firstLine)
{
    if (!isUsableSymbolName(symbol.name))
        return QStringLiteral("'%1' is not a symbol name a page line can use").arg(symbol.name);
    // A page line looks names up first: such a symbol would move every value
    // written at that address.
    if (isPrjAddressFormName(symbol.name)) {
        return QStringLiteral("'%1' has the form of a V address and cannot be a symbol name")
            .arg(symbol.name);
    }
    if (symbol.text.trimmed().isEmpty())
        return QStringLiteral("symbol '%1' has no text").arg(symbol.name);
    if (firstLine.contains(symbol.name)) {
        return QStringLiteral("symbol '%1' is already defined on line %2")
            .arg(symbol.name, QString::number(firstLine.value(symbol.name)));
    }
    return QString();
}

} // namespace

bool parseSymbolsCsv(QString text, QList<PrjSymbolEntry> *symbols, int *errorLine, QString *error)
{
    // Spreadsheet programs often start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<CsvRecord> records;
    if (!parseCsv(text, &records, errorLine, error))
        return false;
    // The header as 'symbol import' takes it: any case, blanks around names.
    const QStringList full = {QStringLiteral("name"), QStringLiteral("text"),
                              QStringLiteral("comment")};
    QStringList header;
    if (!records.isEmpty()) {
        for (const QString &field : records.first().fields)
            header.append(field.trimmed().toLower());
    }
    if (header != full && header != full.mid(0, 2)) {
        *errorLine = records.isEmpty() ? 1 : records.first().line;
        *error = QStringLiteral("expected the header line name,text or name,text,comment");
        return false;
    }
    QHash<QString, int> firstLine;
    for (int i = 1; i < records.size(); ++i) {
        const CsvRecord &record = records.at(i);
        *errorLine = record.line;
        if (record.fields.size() < 2 || record.fields.size() > 3) {
            *error = QStringLiteral("expected name,text[,comment] but found %1 fields")
                         .arg(record.fields.size());
            return false;
        }
        const PrjSymbolEntry symbol{record.fields.at(0), record.fields.at(1),
                                    record.fields.value(2)};
        *error = checkSymbol(symbol, firstLine);
        if (!error->isEmpty())
            return false;
        firstLine.insert(symbol.name, record.line);
        symbols->append(symbol);
    }
    return true;
}

} // namespace initdat
