// initdat check: compile page files in memory, without a project, and
// report every error for editors and CI.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/diagnosticformat.h"
#include "cli/platform/cliio.h"
#include "workflows/exchange/exportedcheck.h"
#include "workflows/exchange/symbolscsv.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/utf8lines.h"

#include "codegen/pagecompiler.h"

#include <plctypes.h>

#include <QFileInfo>
#include <QHash>

#include <memory>

using namespace initdat;

using namespace cli;

namespace {

const QString command = QStringLiteral("check");

// The V size of "TYPE" or "TYPE:VERSION"; without --plc, the largest V
// memory of the built-in types. 0 for an unknown type.
int vAreaSizeOf(const QString &plc, bool given)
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
bool readLookup(const QString &path, syntax::SymbolLookup *lookup, QString *reason)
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
bool readPages(const QStringList &files, QVector<codegen::SourcePage> *pages, QString *reason,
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

// The input of the check: one exported project directory, or page files
// with --plc and --symbols. False with the reason and what it is about.
bool readCheckInput(const CommandLine &line, const QCommandLineOption &plcOption,
                    const QCommandLineOption &symbolsOption, codegen::CompileInput *input,
                    QString *reason, QString *subject)
{
    const QStringList files = line.arguments(0);
    if (isExportDirectory(files))
        return readExportedCheck(files.first(), input, reason, subject);
    input->vAreaSize = vAreaSizeOf(line.value(plcOption), line.isSet(plcOption));
    *subject = line.value(symbolsOption);
    if (!readLookup(line.value(symbolsOption), &input->lookup, reason))
        return false;
    return readPages(files, &input->pages, reason, subject);
}

} // namespace

int runCheck(const QStringList &arguments)
{
    CommandLine line(
        command,
        QStringLiteral("Check page files without a project: the files are compiled in memory as "
                       "the pages of one project, in argument order, so that overlaps and range "
                       "errors across files are found too. Every error is printed; nothing is "
                       "written. Exit 0 when the pages compile, 1 when there are errors."));
    line.addRepeatedArgument(QStringLiteral("FILE"),
                             QStringLiteral("Page files (UTF-8), in page order ('-' for standard "
                                            "input); or one directory that 'initdat export' "
                                            "wrote, checked with its manifest's page order and "
                                            "PLC type and its symbols.csv."));
    const QCommandLineOption plcOption(
        QStringLiteral("plc"),
        QStringLiteral("PLC type and version (default: the largest V memory of the built-in "
                       "types)."),
        QStringLiteral("TYPE[:VERSION]"));
    const QCommandLineOption symbolsOption(
        QStringLiteral("symbols"),
        QStringLiteral("Global symbols: a CSV file as 'symbol import' reads it."),
        QStringLiteral("CSV"));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Report form: gcc (default), json, sarif or gitlab."),
        QStringLiteral("FORMAT"), QStringLiteral("gcc"));
    line.addOption(plcOption);
    line.addOption(symbolsOption);
    line.addOption(formatOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    ReportFormat format = ReportFormat::Gcc;
    if (!parseReportFormat(line.value(formatOption), &format) || format == ReportFormat::List) {
        return usageError(command,
                          QStringLiteral("unknown format '%1', expected gcc, json, sarif or gitlab")
                              .arg(line.value(formatOption)));
    }
    if (isExportDirectory(line.arguments(0)) &&
        (line.isSet(plcOption) || line.isSet(symbolsOption))) {
        return usageError(command, QStringLiteral("an exported project brings its PLC type and "
                                                  "symbols: --plc and --symbols take page files"));
    }
    // Standard input can be read once: a second reader would get an empty
    // page or an empty symbol table and report a clean check.
    QStringList inputs = line.arguments(0);
    if (line.isSet(symbolsOption))
        inputs.append(line.value(symbolsOption));
    if (inputs.count(QStringLiteral("-")) > 1) {
        return usageError(command,
                          QStringLiteral("standard input ('-') can be only one of the inputs"));
    }
    if (!isExportDirectory(line.arguments(0)) &&
        vAreaSizeOf(line.value(plcOption), line.isSet(plcOption)) <= 0)
        return usageError(command, plcProblem(line.value(plcOption)));

    codegen::CompileInput input;
    QString reason;
    QString subject;
    if (!readCheckInput(line, plcOption, symbolsOption, &input, &reason, &subject)) {
        writeReport(failedReport(subject, reason), format);
        return ExitFailed;
    }
    Report report;
    report.output = codegen::compilePages(input);
    for (const codegen::SourcePage &page : input.pages)
        report.pageTexts.append(page.text);
    report.subject = line.arguments(0).join(QLatin1Char(' '));
    writeReport(report, format);
    return report.success() ? ExitOk : ExitFailed;
}
