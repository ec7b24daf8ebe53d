// initdat compile: compile a project's data pages into a block file.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/output/diagnosticformat.h"
#include "cli/platform/cliio.h"
#include "workflows/io/samefile.h"
#include "workflows/project/projectpages.h"
#include "workflows/project/storereason.h"

#include "compiler/compileproject.h"

#include <prjproject.h>

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace initdat;

using namespace cli;

namespace {

// The project path with its extension replaced by ".blk", in the same
// directory as given: proj.idp -> proj.blk.
QString defaultBlockPath(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    const QString directory = projectPath.left(projectPath.size() - info.fileName().size());
    return directory + info.completeBaseName() + QLatin1String(".blk");
}

// Replaces the file only once the whole block is on disk, so a failed write
// never leaves half a block in place of the previous one. The explicit flush
// matters: a commit whose final flush fails (a full disk, a file size limit)
// still reports success and leaves an empty file.
bool writeBlock(const QString &path, const QByteArray &block, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(block) != block.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        // A failed sync may leave Qt without a reason of its own.
        const int systemError = errno;
        *error = file.errorString();
        if ((error->isEmpty() || *error == QLatin1String("Unknown error")) && systemError != 0)
            *error = QString::fromLocal8Bit(std::strerror(systemError));
        return false;
    }
    return true;
}

// The library writes the used-address file beside the project and tells
// whether it could; the file belongs to the job, so a compile that could not
// write it says so (the block is still good).
void warnIfUsedFileUnwritten(const QString &projectPath, const UsedFileResult &usedFile)
{
    if (usedFile.usedFileWritten)
        return;
    warn(QStringLiteral("%1: the used-address file was not written: %2")
             .arg(usedAddressFilePath(projectPath), usedFile.usedFileReason));
}

// Every message of the compile, one per line, on `stream`.
void printMessages(const QStringList &messages, std::FILE *stream)
{
    QString text;
    for (const QString &message : messages)
        text += message + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The block on standard output, for `-o -`; false with the reason when it
// could not all be written (a closed pipe, a full disk).
bool writeBlockToStdout(const QByteArray &block, QString *error)
{
    errno = 0;
    const size_t written = std::fwrite(block.constData(), 1, size_t(block.size()), stdout);
    if (written != size_t(block.size()) || std::fflush(stdout) != 0) {
        const int systemError = errno;
        *error = systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError))
                                  : QStringLiteral("short write");
        return false;
    }
    return true;
}

// Where the compiled block goes and what is printed beside it.
struct Destination {
    QString blockPath; // "-": standard output
    bool toStdout() const { return blockPath == QLatin1String("-"); }
};

// Writes the block to its destination; on failure, the compile's messages and
// the reason go to standard error, and nothing claims success.
bool deliverBlock(const Destination &destination, const QByteArray &block,
                  const QStringList &messages)
{
    QString error;
    const bool written = destination.toStdout() ? writeBlockToStdout(block, &error)
                                                : writeBlock(destination.blockPath, block, &error);
    if (written)
        return true;
    printMessages(messages, stderr);
    fail(
        QStringLiteral("%1: cannot write the block: %2")
            .arg(destination.toStdout() ? QStringLiteral("standard output") : destination.blockPath,
                 error));
    return false;
}

// Stops the command with `reason`: for the document forms, a document whose
// notices carry it; the reason goes to standard error in every form.
int stop(const QString &subject, const QString &reason, ReportFormat format)
{
    if (format == ReportFormat::List)
        return fail(reason);
    writeReport(failedReport(subject, reason), format);
    return ExitFailed;
}

// Why `projectPath` names no project that can be compiled; empty when it
// does.
QString projectProblem(const QString &projectPath)
{
    if (isPrjProject(projectPath))
        return QString();
    if (!QFileInfo::exists(projectPath))
        return QStringLiteral("%1: no such project file").arg(projectPath);
    return projectMessage(projectPath, storeReason(QStringLiteral("not a project file")));
}

// Refuses what cannot be done as asked before anything is compiled; the exit
// code, or ExitOk to go on.
int checkDestination(const QString &projectPath, const Destination &destination,
                     ReportFormat format)
{
    // The used-address file is written beside the project under a fixed
    // name, which the project itself (or a link to it) may bear.
    const QString usedPath = usedAddressFilePath(projectPath);
    if (isSameFile(projectPath, usedPath))
        return stop(
            projectPath,
            QStringLiteral("%1: the used-address file would overwrite the project").arg(usedPath),
            format);
    if (!destination.toStdout()) {
        if (isSameFile(projectPath, destination.blockPath))
            return stop(projectPath,
                        QStringLiteral("%1: the block would overwrite the project")
                            .arg(destination.blockPath),
                        format);
        return ExitOk;
    }
    if (format != ReportFormat::List)
        return usageError(QStringLiteral("compile"),
                          QStringLiteral("-o - and --format %1 would both write to standard output")
                              .arg(reportFormatName(format)));
    if (isatty(STDOUT_FILENO) == 1)
        return fail(QStringLiteral("a compiled block is not written to a terminal; redirect "
                                   "standard output or give -o BLOCK"));
    return ExitOk;
}

// The list form: the compile the facade runs, its messages as the facade's
// error list gives them to a host.
int compileToList(const QString &projectPath, const Destination &destination)
{
    UsedFileResult usedFile;
    const codegen::CompileOutput output = compileProjectBlock(projectPath, &usedFile);
    const QStringList messages = compileMessages(output, projectPath);
    if (!output.success()) {
        // A failed compile's messages are its diagnostics; a produced
        // block's one summary line is its result. When the store could not
        // read the project, its reason follows.
        const QString reason =
            unreadableProjectReason(projectPath, codegen::CompileOutput::Unreadable);
        printMessages(messages, stderr);
        if (!reason.isEmpty())
            fail(reason);
        return ExitFailed;
    }
    warnIfUsedFileUnwritten(projectPath, usedFile);
    if (!deliverBlock(destination, output.block, messages))
        return ExitFailed;
    printMessages(messages, destination.toStdout() ? stderr : stdout);
    return ExitOk;
}

// The report forms: one compile gives the block, the used-address file and
// the report with columns and tokens.
int compileToReport(const QString &projectPath, const Destination &destination, ReportFormat format)
{
    UsedFileResult usedFile;
    Report report;
    report.output = compileProjectBlock(projectPath, &usedFile);
    report.pagesAreFiles = false;
    report.subject = projectPath;
    if (!report.output.success()) {
        // The compile's notice names no reason; the store's, or the damaged
        // page, follows it.
        const QString reason = unreadableProjectReason(projectPath, report.output.outcome);
        if (!reason.isEmpty())
            report.reasons.append(reason);
        report.pageTexts = readPageTexts(projectPath, report.output);
        writeReport(report, format);
        return ExitFailed;
    }
    warnIfUsedFileUnwritten(projectPath, usedFile);
    if (format == ReportFormat::Gcc) {
        if (!deliverBlock(destination, report.output.block, report.output.notices))
            return ExitFailed;
    } else {
        QString error;
        if (!writeBlock(destination.blockPath, report.output.block, &error))
            report.reasons.append(
                QStringLiteral("%1: cannot write the block: %2").arg(destination.blockPath, error));
    }
    writeReport(report, format);
    return report.success() ? ExitOk : ExitFailed;
}

} // namespace

int runCompile(const QStringList &arguments)
{
    CommandLine line(
        QStringLiteral("compile"),
        QStringLiteral("Compile the project's data pages into a block. On success the "
                       "block is written and the summary line is printed on standard "
                       "output (exit code 0); when the compile fails, every message "
                       "of the compile goes to standard error, one per line, and the "
                       "exit code is 1. --format gcc, json, sarif or gitlab prints the "
                       "errors with their columns and tokens on standard output instead; "
                       "the document forms write one document also when the command "
                       "stops early, its notices saying why. With -o - the block goes to "
                       "standard output and the summary to standard error. A "
                       "used-address file usevinidb.dat is written beside the project; "
                       "when it cannot be, a warning says so."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Block file to write, - for standard output (default: the project path "
                       "with the extension .blk)."),
        QStringLiteral("BLOCK"));
    line.addOption(outputOption);
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Report form: list (default, the compile's messages), gcc, json, sarif "
                       "or gitlab."),
        QStringLiteral("FORMAT"), QStringLiteral("list"));
    line.addOption(formatOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    ReportFormat format = ReportFormat::List;
    if (!parseReportFormat(line.value(formatOption), &format)) {
        return usageError(
            QStringLiteral("compile"),
            QStringLiteral("unknown format '%1', expected list, gcc, json, sarif or gitlab")
                .arg(line.value(formatOption)));
    }

    const QString projectPath = line.argument(0);
    const Destination destination{line.isSet(outputOption) ? line.value(outputOption)
                                                           : defaultBlockPath(projectPath)};
    if (format == ReportFormat::List && !requireProject(projectPath))
        return ExitFailed;
    const QString problem = format == ReportFormat::List ? QString() : projectProblem(projectPath);
    if (!problem.isEmpty())
        return stop(projectPath, problem, format);
    if (const int refused = checkDestination(projectPath, destination, format))
        return refused;

    if (format == ReportFormat::List)
        return compileToList(projectPath, destination);
    return compileToReport(projectPath, destination, format);
}
