// initdat compile: compile a project's data pages into a block file.
#include "cli/cliio.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/projectaccess.h"

#include "compiler/initdatblkcompiler.h"

#include <errorshowlistwidget.h>

#include <QFileInfo>
#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

int runCompile(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("compile"),
                     QStringLiteral("Compile the project's data pages into a block. Every message "
                                    "of the compile is printed on standard output, one per line. "
                                    "The block is written only when the compile produced one; "
                                    "the exit code is then 0, otherwise 1."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Block file to write (default: the project path with the extension .blk)."),
        QStringLiteral("BLOCK"));
    line.addOption(outputOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString blockPath =
        line.isSet(outputOption) ? line.value(outputOption) : defaultBlockPath(projectPath);
    if (!requireProject(projectPath))
        return ExitFailed;
    if (sameFile(projectPath, blockPath))
        return fail(QStringLiteral("%1: the block would overwrite the project").arg(blockPath));

    QByteArray block;
    ErrorShowListWidget messages;
    int errorCount = 0;
    int reserved = 0;
    const bool produced = InitDatBlkCompiler::compilePrjInitDatBlock(projectPath, block, &messages,
                                                                     errorCount, reserved);
    QString text;
    for (const QString &message : messages.messages())
        text += message + QLatin1Char('\n');
    writeOut(text.toUtf8());
    if (!produced)
        return ExitFailed;

    QString error;
    if (!writeBlock(blockPath, block, &error))
        return fail(QStringLiteral("%1: cannot write the block: %2").arg(blockPath, error));
    return ExitOk;
}
