#include "workflows/exchange/symbolscsv.h"

#include "workflows/exchange/csvreader.h"
#include "workflows/project/symbolname.h"

#include <QHash>

namespace initdat {
namespace {

// True when the text holds nothing but white space (what trimmed() would
// leave empty), without making the trimmed copy.
bool isBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Every check of one symbol but the one for a name defined twice.
QString checkSymbol(const PrjSymbolEntry &symbol)
{
    if (!isUsableSymbolName(symbol.name))
        return QStringLiteral("'%1' is not a symbol name a page line can use").arg(symbol.name);
    // A page line looks names up first: such a symbol would move every value
    // written at that address.
    if (isPrjAddressFormName(symbol.name)) {
        return QStringLiteral("'%1' has the form of a V address and cannot be a symbol name")
            .arg(symbol.name);
    }
    if (isBlankText(symbol.text))
        return QStringLiteral("symbol '%1' has no text").arg(symbol.name);
    return QString();
}

// The read symbols with the line of each.
struct ReadSymbols {
    QList<PrjSymbolEntry> *symbols;
    int first;             // index of the first symbol of this file in `symbols`
    QVector<int> lines;    // line of each symbol of this file
    bool ascending = true; // names strictly ascending: none comes twice
};

// The first symbol whose name came before: its message and line, or false.
bool findDuplicate(const ReadSymbols &read, int *errorLine, QString *error)
{
    if (read.ascending)
        return false;
    QHash<QString, int> firstLine;
    firstLine.reserve(read.lines.size());
    for (int i = 0; i < read.lines.size(); ++i) {
        const QString &name = read.symbols->at(read.first + i).name;
        const auto first = firstLine.constFind(name);
        if (first != firstLine.constEnd()) {
            *errorLine = read.lines.at(i);
            *error = QStringLiteral("symbol '%1' is already defined on line %2")
                         .arg(name, QString::number(first.value()));
            return true;
        }
        firstLine.insert(name, read.lines.at(i));
    }
    return false;
}

// The header as 'symbol import' takes it: any case, blanks around names.
bool isHeader(const QVector<QString> &fields)
{
    static const char *const names[] = {"name", "text", "comment"};
    if (fields.size() != 2 && fields.size() != 3)
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).trimmed().toLower() != QLatin1String(names[i]))
            return false;
    }
    return true;
}

// Reports the first fault of the file: a malformed record anywhere (the
// cursor reads on to the end to find one), else a name defined twice before
// `line`, else `reason` at `line`.
bool failAt(CsvCursor &cursor, const ReadSymbols *read, int line, const QString &reason,
            int *errorLine, QString *error)
{
    while (cursor.next()) {
    }
    if (cursor.failed()) {
        *errorLine = cursor.line();
        *error = cursor.error();
    } else if (!read || !findDuplicate(*read, errorLine, error)) {
        *errorLine = line;
        *error = reason;
    }
    return false;
}

} // namespace

bool parseSymbolsCsv(QString text, QList<PrjSymbolEntry> *symbols, int *errorLine, QString *error)
{
    // Spreadsheet programs often start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    CsvCursor cursor(text);
    const bool hasHeader = cursor.next();
    if (!hasHeader || !isHeader(cursor.fields())) {
        return failAt(cursor, nullptr, hasHeader ? cursor.line() : 1,
                      QStringLiteral("expected the header line name,text or name,text,comment"),
                      errorLine, error);
    }
    ReadSymbols read{symbols, int(symbols->size()), {}};
    while (cursor.next()) {
        const QVector<QString> &fields = cursor.fields();
        const int line = cursor.line();
        if (fields.size() < 2 || fields.size() > 3) {
            return failAt(cursor, &read, line,
                          QStringLiteral("expected name,text[,comment] but found %1 fields")
                              .arg(fields.size()),
                          errorLine, error);
        }
        const PrjSymbolEntry symbol{fields.at(0), fields.at(1), fields.value(2)};
        const QString reason = checkSymbol(symbol);
        if (!reason.isEmpty())
            return failAt(cursor, &read, line, reason, errorLine, error);
        if (!read.lines.isEmpty() && read.ascending)
            read.ascending = symbols->last().name < symbol.name;
        symbols->append(symbol);
        read.lines.append(line);
    }
    if (cursor.failed()) {
        *errorLine = cursor.line();
        *error = cursor.error();
        return false;
    }
    return !findDuplicate(read, errorLine, error);
}

} // namespace initdat
