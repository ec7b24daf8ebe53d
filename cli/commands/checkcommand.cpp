// initdat check: compile page files in memory, without a project, and
// report every error for editors and CI.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/output/diagnosticformat.h"
#include "cli/platform/cliio.h"
#include "workflows/check/pagefilescheck.h"

#include "codegen/pagecompiler.h"

using namespace initdat;

using namespace cli;

namespace {

// Names the command in usage errors and in the help's usage line.
const QString command = QStringLiteral("check");

} // namespace

// Parses and checks the options first, each bad one returning ExitUsage, then reads every input,
// compiles the pages and writes one report in the chosen format.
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
    // A parse error leaves ExitUsage in exitCode and --help leaves ExitOk; either way the command
    // stops here.
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    ReportFormat format = ReportFormat::Gcc;
    // parseReportFormat also accepts List, which check does not offer, so that form is refused
    // like an unknown name.
    if (!parseReportFormat(line.value(formatOption), &format) || format == ReportFormat::List) {
        return usageError(command,
                          QStringLiteral("unknown format '%1', expected gcc, json, sarif or gitlab")
                              .arg(line.value(formatOption)));
    }
    // Only the first positional argument is tested, so --plc and --symbols are refused as soon as
    // it is an export directory.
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
    // For example `initdat check - --symbols -` names standard input twice and is refused before
    // anything is read.
    if (inputs.count(QStringLiteral("-")) > 1) {
        return usageError(command,
                          QStringLiteral("standard input ('-') can be only one of the inputs"));
    }
    // An export directory brings its own PLC type, so this test is skipped for it; otherwise a
    // size of zero or less means the given or default type is unknown.
    if (!isExportDirectory(line.arguments(0)) &&
        plcVAreaSize(line.value(plcOption), line.isSet(plcOption)) <= 0)
        return usageError(command, plcProblem(line.value(plcOption)));

    codegen::CompileInput input;
    QString reason;
    QString subject;
    CheckRequest request;
    request.files = line.arguments(0);
    request.plc = line.value(plcOption);
    request.plcGiven = line.isSet(plcOption);
    request.symbolsPath = line.value(symbolsOption);
    // A failed read is still written as a report in the chosen format, naming the subject and the
    // reason, so that tools reading json, sarif or gitlab get a parsable result.
    if (!readCheckInput(request, &input, &reason, &subject)) {
        writeReport(failedReport(subject, reason), format);
        return ExitFailed;
    }
    Report report;
    report.output = codegen::compilePages(input);
    // The report gets each page's text in the order of input.pages.
    for (const codegen::SourcePage &page : input.pages)
        report.pageTexts.append(page.text);
    report.subject = line.arguments(0).join(QLatin1Char(' '));
    writeReport(report, format);
    // Exit 1 whenever the compile output has errors, though the report has already been written in
    // full.
    return report.success() ? ExitOk : ExitFailed;
}
