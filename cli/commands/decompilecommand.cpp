// initdat decompile: rebuild a project's data pages from a block file.
#include "cli/commands/commandline.h"
#include "cli/commands/commands.h"
#include "cli/commands/projectaccess.h"
#include "cli/platform/cliio.h"
#include "workflows/io/boundedread.h"
#include "workflows/io/samefile.h"
#include "workflows/project/storereason.h"

#include "block/blockformat.h"
#include "block/blockreader.h"
#include "compiler/decompileproject.h"

#include <plctypes.h>
#include <prjproject.h>

using namespace initdat;

using namespace cli;

namespace {

// Why the library refused the block, naming the file at fault: the block
// file when the block itself is at fault, else the project with the store's
// reason (a read-only or busy project, a full disk).
QString refusalMessage(const QString &projectPath, const QString &blockSource,
                       const QString &blockFault)
{
    if (!blockFault.isEmpty())
        return QStringLiteral("%1: %2").arg(blockSource, blockFault);
    const QString reason = prjLastError();
    if (!reason.isEmpty())
        return QStringLiteral("%1: cannot replace the pages: %2").arg(projectPath, reason);
    return QStringLiteral("%1: the block was refused").arg(blockSource);
}

// The V image length recorded in the block's header, when the block is long
// enough to hold that many image bytes behind its header; -1 otherwise (the
// library then judges the block). A fault behind the header is left to the
// library too.
qint64 claimedImageLength(const QByteArray &block)
{
    blockreader::BlockContents contents;
    if (!blockreader::readBlock(block, &contents) && !contents.headerRead)
        return -1;
    const qint64 length = contents.imageLength;
    return length <= block.size() - blockformat::headerSize ? length : -1;
}

// A block made for a PLC with more V memory than the project's would leave
// pages that no compile of this project accepts.
bool fitsProjectPlc(const QString &projectPath, const QString &blockPath, const QByteArray &block)
{
    const qint64 imageLength = claimedImageLength(block);
    QString plcType;
    QString plcVersion;
    if (!getPrjPlcTypeVersion(projectPath, plcType, plcVersion)) {
        fail(projectMessage(projectPath, storeReason(QStringLiteral("cannot read the PLC type"))));
        return false;
    }
    const qint64 vAreaSize = getPlcAddrRange(plcType, plcVersion, QStringLiteral("V"));
    if (imageLength <= vAreaSize)
        return true;
    const QString plc = plcVersion.isEmpty() ? plcType : plcType + QLatin1Char(' ') + plcVersion;
    fail(QStringLiteral("%1: the block's V image has %2 bytes, but the project's PLC %3 has %4 "
                        "bytes of V memory (use --force to decompile it anyway)")
             .arg(blockPath, QString::number(imageLength), plc, QString::number(vAreaSize)));
    return false;
}

} // namespace

int runDecompile(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("decompile"),
                     QStringLiteral("Replace the project's data pages by the pages that a block "
                                    "file describes, with their passwords. When the block is "
                                    "refused the project is left unchanged. An empty block "
                                    "is refused, and so is a block whose V image is larger "
                                    "than the project's V memory unless --force is given."));
    line.addArgument(QStringLiteral("PROJECT"), QStringLiteral("Project file."));
    line.addArgument(QStringLiteral("BLOCK"), QStringLiteral("Block file ('-' for standard "
                                                             "input)."));
    const QCommandLineOption forceOption(
        QStringLiteral("force"),
        QStringLiteral("Decompile a block whose V image is larger than the project's V memory."));
    line.addOption(forceOption);
    int exitCode = ExitOk;
    if (!line.parse(arguments, &exitCode))
        return exitCode;

    const QString projectPath = line.argument(0);
    const QString blockPath = line.argument(1);
    if (!requireProject(projectPath))
        return ExitFailed;
    if (blockPath != QLatin1String("-") && isSameFile(projectPath, blockPath))
        return fail(QStringLiteral("%1: the block file is the project itself; the project is "
                                   "left unchanged")
                        .arg(blockPath));
    QByteArray block;
    QString error;
    if (!readBlockInput(blockPath, &block, &error))
        return fail(error);
    const QString source =
        blockPath == QLatin1String("-") ? QStringLiteral("standard input") : blockPath;
    // To the library an empty block means "delete every page"; no compile
    // writes one, so at the command line it is always an accident.
    if (block.isEmpty()) {
        return fail(QStringLiteral("%1: the block is empty (0 bytes); the project is left "
                                   "unchanged")
                        .arg(source));
    }
    if (!line.isSet(forceOption) && !fitsProjectPlc(projectPath, source, block))
        return ExitFailed;
    QString blockFault;
    if (!initdat::decompileProject(projectPath, block, &blockFault))
        return fail(refusalMessage(projectPath, source, blockFault));
    return ExitOk;
}
