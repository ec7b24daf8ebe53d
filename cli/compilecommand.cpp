// initdat compile: compile a project's data pages into a block file.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/compilereport.h"
#include "cli/diagnosticformat.h"
#include "cli/projectaccess.h"

#include "compiler/initdatblkcompiler.h"

#include <errorshowlistwidget.h>
#include <prjtransaction.h>

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

using namespace cli;

namespace {

// The project path with its extension replaced by ".blk", in the same
// directory as given: proj.idp -> proj.blk.
QString defaultBlockPath(const QString &projectPath)
{
    // The directory is cut off as text: "dir/proj.idp" has a file name of 8 characters, which
    // leaves "dir/"; completeBaseName drops only the last suffix, so "a.b.idp" gives
    // "dir/a.b.blk", and a relative path stays relative.
    const QFileInfo info(projectPath);
    const QString directory = projectPath.left(projectPath.size() - info.fileName().size());
    return directory + info.completeBaseName() + QLatin1String(".blk");
}

// canonicalFilePath is empty for a file that does not exist, so resolved paths (symlinks, "..")
// are compared only when both files exist; otherwise the absolute paths are compared.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    if (infoA.exists() && infoB.exists())
        return infoA.canonicalFilePath() == infoB.canonicalFilePath();
    return infoA.absoluteFilePath() == infoB.absoluteFilePath();
}

// Replaces the file only once the whole block is on disk, so a failed write
// never leaves half a block in place of the previous one.
bool writeBlock(const QString &path, const QByteArray &block, QString *error)
{
    QSaveFile file(path);
    // A short write counts as a failure too; a QSaveFile that is not committed discards its
    // temporary file, so the previous block stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Parses the options, then checks the format, the project and the output path, then compiles,
// prints the report, and writes the block only when the compile produced one.
int runCompile(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("compile"),
                     QStringLiteral("Compile the project's data pages into a block. Every message "
                                    "of the compile is printed on standard output, one per line. "
                                    "The block is written only when the compile produced one; "
                                    "the exit code is then 0, otherwise 1. --format gcc or json "
                                    "prints the errors with their columns and tokens instead."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Block file to write (default: the project path with the extension .blk)."),
        QStringLiteral("BLOCK"));
    line.addOption(outputOption);
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Report form: list (default, the compile's messages), gcc or json."),
        QStringLiteral("FORMAT"), QStringLiteral("list"));
    line.addOption(formatOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;
    ReportFormat format = ReportFormat::List;
    // The format is checked before the project is touched; an unknown value is a usage error, not
    // a compile failure.
    if (!parseReportFormat(line.value(formatOption), &format)) {
        return usageError(QStringLiteral("compile"),
                          QStringLiteral("unknown format '%1', expected list, gcc or json")
                              .arg(line.value(formatOption)));
    }

    const QString projectPath = line.argument(0);
    const QString blockPath =
        line.isSet(outputOption) ? line.value(outputOption) : defaultBlockPath(projectPath);
    if (!requireProject(projectPath))
        return ExitFailed;
    // Refuses "-o proj.idp" and any other path that resolves to the project itself, before
    // anything is compiled.
    if (sameFile(projectPath, blockPath))
        return fail(QStringLiteral("%1: the block would overwrite the project").arg(blockPath));

    // A report compiles the pages a second time, in memory, for columns and
    // tokens; one read scope makes both compiles see one state of the project.
    std::unique_ptr<PrjStoreReadScope> readScope;
    // The list form compiles only once, so it needs no scope; the scope lives until the function
    // returns and so covers both compiles.
    if (format != ReportFormat::List)
        readScope = std::make_unique<PrjStoreReadScope>(projectPath);
    QByteArray block;
    ErrorShowListWidget messages;
    int errorCount = 0;
    int reserved = 0;
    const bool produced = InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, block, &messages,
                                                                     errorCount, reserved);
    // The list form prints the library's messages one per line, in the order in which the compile
    // gave them.
    if (format == ReportFormat::List) {
        QString text;
        for (const QString &message : messages.messages())
            text += message + QLatin1Char('\n');
        writeOut(text.toUtf8());
    } else {
        codegen::CompileOutput report;
        QString error;
        // If the second compile cannot read the project, the command fails and no block is
        // written, even when the first compile produced one.
        if (!compileProjectInMemory(projectPath, &report, &error))
            return fail(QStringLiteral("%1: %2").arg(projectPath, error));
        writeReport(report, format);
    }
    // The report is printed first, so its errors appear even when no block is written; an existing
    // block file is then left untouched.
    if (!produced)
        return ExitFailed;

    QString error;
    if (!writeBlock(blockPath, block, &error))
        return fail(QStringLiteral("%1: cannot write the block: %2").arg(blockPath, error));
    return ExitOk;
}
