#include "workflows/exchange/storedsymbolsfile.h"

#include "workflows/exchange/csvreader.h"

namespace initdat {
namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An ASCII name that a page line can use and that is not of V address
// form: what isUsableSymbolName takes and isPrjAddressFormName does not.
bool isPlainName(const char *name, int size)
{
    if (size == 0 || (!isAsciiLetter(name[0]) && name[0] != '_'))
        return false;
    for (int i = 1; i < size; ++i) {
        if (!isAsciiLetter(name[i]) && name[i] != '_' && !isAsciiDigit(name[i]))
            return false;
    }
    if (size < 3 || (name[0] != 'V' && name[0] != 'v'))
        return true;
    const char width = name[1];
    if (width != 'B' && width != 'W' && width != 'D' && width != 'b' && width != 'w' &&
        width != 'd')
        return true;
    for (int i = 2; i < size; ++i) {
        if (!isAsciiDigit(name[i]))
            return true;
    }
    return false;
}

// True when the text holds an ASCII character that QChar::isSpace does not
// take, so that trimming cannot leave it empty.
bool hasAsciiInk(const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 && c != ' ' && (c < '\t' || c > '\r'))
            return true;
    }
    return false;
}

// The text of stored bytes as getPrjGlobalSymbols reads it.
QString textOf(const char *data, int size)
{
    return QString::fromUtf8(data, size);
}

} // namespace

bool readStoredSymbolsFile(const QString &projectPath, StoredSymbolsFile *file)
{
    file->csv = QByteArray("name,text,comment\n");
    file->unusual.clear();
    const bool read = visitPrjGlobalSymbolsUtf8(projectPath, [&](const PrjSymbolUtf8 &symbol) {
        QByteArray &csv = file->csv;
        appendCsvFieldUtf8(&csv, symbol.name, symbol.nameSize);
        csv.append(',');
        appendCsvFieldUtf8(&csv, symbol.text, symbol.textSize);
        csv.append(',');
        appendCsvFieldUtf8(&csv, symbol.comment, symbol.commentSize);
        csv.append('\n');
        if (!isPlainName(symbol.name, symbol.nameSize) ||
            !hasAsciiInk(symbol.text, symbol.textSize))
            file->unusual.append({textOf(symbol.name, symbol.nameSize),
                                  textOf(symbol.text, symbol.textSize),
                                  textOf(symbol.comment, symbol.commentSize)});
    });
    if (!read)
        file->unusual.clear();
    return read;
}

} // namespace initdat
