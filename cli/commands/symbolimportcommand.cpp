// initdat symbol import: global symbols from a CSV file, all or none.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/csvreader.h"
#include "workflows/io/boundedread.h"
#include "workflows/project/projectedit.h"
#include "workflows/project/storereason.h"
#include "workflows/project/symbolname.h"

#include <prjsymboloperator.h>

#include <QHash>

using namespace initdat;

using namespace cli;

namespace {

// The header line names the columns; without it a file with swapped
// columns, or one whose first line is already a symbol, would import wrong
// symbols in silence.
bool checkHeader(const QString &file, const CsvRecord &header)
{
    // Each field is trimmed and lowercased, so " Name ,TEXT" matches; the lists are compared
    // whole, so "text,name" or a fourth column fails.
    QStringList names;
    for (const QString &field : header.fields)
        names.append(field.trimmed().toLower());
    if (names == QStringList({QStringLiteral("name"), QStringLiteral("text")}) ||
        names == QStringList(
                     {QStringLiteral("name"), QStringLiteral("text"), QStringLiteral("comment")}))
        return true;
    // The fields are rejoined with plain commas, without CSV quoting, so the message shows what
    // was read rather than the original line.
    fail(QStringLiteral("%1:%2: expected the header line name,text or name,text,comment but found "
                        "'%3'")
             .arg(file, QString::number(header.line), header.fields.join(QLatin1Char(','))));
    return false;
}

// Checks every record before anything is written, so that a bad line leaves
// the project as it was. Prints the first bad line and returns false.
bool collectSymbols(const QString &file, const QList<CsvRecord> &records,
                    QList<SymbolAtLine> *symbols)
{
    // Maps each accepted name to the line of its record, so a repeat can name where the first one
    // stood; keys are the exact strings, so "Motor" and "motor" both pass this check.
    QHash<QString, int> firstLine;
    // The first record is the header line.
    for (int i = 1; i < records.size(); ++i) {
        const CsvRecord &record = records.at(i);
        // Prints "file:line: reason" and returns false, so each check below ends the whole
        // collection at the first bad record.
        const auto bad = [&](const QString &reason) {
            fail(QStringLiteral("%1:%2: %3").arg(file, QString::number(record.line), reason));
            return false;
        };
        // One field, or four and more, is refused: name and text are required and the comment
        // column is optional.
        if (record.fields.size() < 2 || record.fields.size() > 3) {
            return bad(QStringLiteral("expected name,text[,comment] but found %1 fields")
                           .arg(record.fields.size()));
        }
        // With two fields the comment stays a null QString; with three, a null third field becomes
        // an empty string, so an empty comment column clears the comment while a missing column
        // keeps it.
        SymbolAtLine symbol;
        symbol.line = record.line;
        symbol.name = record.fields.at(0);
        symbol.text = record.fields.at(1);
        // Without a comment column a replaced symbol keeps its comment.
        if (record.fields.size() == 3)
            symbol.comment =
                record.fields.at(2).isNull() ? QStringLiteral("") : record.fields.at(2);
        // The checks run in a fixed order: a usable name, then not of the V address form (VB7),
        // then a text, then no duplicate; the first that fails names the line.
        if (!isUsableSymbolName(symbol.name)) {
            return bad(
                QStringLiteral("'%1' is not a symbol name a page line can use").arg(symbol.name));
        }
        if (isPrjAddressFormName(symbol.name)) {
            return bad(QStringLiteral("'%1' has the form of a V address and cannot be a symbol "
                                      "name")
                           .arg(symbol.name));
        }
        // Text of only spaces counts as empty; the text is stored untrimmed.
        if (symbol.text.trimmed().isEmpty())
            return bad(QStringLiteral("symbol '%1' has no text").arg(symbol.name));
        if (firstLine.contains(symbol.name)) {
            return bad(QStringLiteral("symbol '%1' is already defined on line %2")
                           .arg(symbol.name, QString::number(firstLine.value(symbol.name))));
        }
        // A name is recorded only after its record passed every check, so a bad line is never the
        // one later named as "already defined".
        firstLine.insert(symbol.name, record.line);
        symbols->append(symbol);
    }
    // The symbols keep file order; a file with only the header line gives an empty list and true.
    return true;
}

} // namespace

// Reads, decodes, parses and checks the whole file before the single setSymbols call, so any
// failure before that call leaves the project unchanged.
int runSymbolImport(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("symbol import"),
                     QStringLiteral("Add or replace global symbols from a CSV file (UTF-8) with a "
                                    "header line name,text or name,text,comment (any case). Fields "
                                    "holding commas or quotes are written in double quotes, a "
                                    "quote inside them doubled. Nothing is imported when any "
                                    "line is bad."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("CSV file ('-' for standard input)."));
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString file = line.argument(1);
    // Messages name the input; "-" reads standard input and is shown as "standard input".
    const QString source = file == QLatin1String("-") ? QStringLiteral("standard input") : file;
    // The project is checked before any input is read, so with "-" standard input is not consumed
    // when the project is missing.
    if (!requireProject(projectPath))
        return ExitFailed;
    QByteArray bytes;
    QString error;
    if (!readInput(file, &bytes, &error))
        return fail(error);
    QString text;
    if (!decodeUtf8(bytes, &text))
        return fail(QStringLiteral("%1: not valid UTF-8").arg(source));
    // Spreadsheet programs often start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<CsvRecord> records;
    int errorLine = 0;
    // On a parse error errorLine holds the CSV line, and the message has the same file:line form
    // as the record checks.
    if (!parseCsv(text, &records, &errorLine, &error))
        return fail(QStringLiteral("%1:%2: %3").arg(source, QString::number(errorLine), error));
    // Empty input, or input that parses to no record at all, has no header line to check.
    if (records.isEmpty())
        return fail(QStringLiteral("%1: no header line (expected name,text or "
                                   "name,text,comment)")
                        .arg(source));
    if (!checkHeader(source, records.first()))
        return ExitFailed;
    QList<SymbolAtLine> symbols;
    if (!collectSymbols(source, records, &symbols))
        return ExitFailed;

    QString reason;
    // All collected symbols go to setSymbols in one call; its reason is printed as given.
    if (!setSymbols(projectPath, symbols, source, &reason))
        return fail(reason);
    return ExitOk;
}
