#include "workflows/project/blockintoproject.h"

#include "workflows/project/storereason.h"

#include "block/blockformat.h"
#include "compiler/decompileproject.h"

#include <plctypes.h>
#include <prjproject.h>

#include <QtEndian>

namespace initdat {
namespace {

// The V image length recorded in the block's header, when the block is long
// enough to hold that many image bytes behind its header; -1 otherwise (the
// decompile then judges the block). Only the header field is read: any fault
// behind the header is left to the decompile, which inflates the page
// section once.
qint64 claimedImageLength(const QByteArray &block)
{
    if (block.size() < blockformat::headerSize)
        return -1;
    const qint64 length =
        qFromBigEndian<quint32>(block.constData() + blockformat::imageLengthOffset);
    return length <= block.size() - blockformat::headerSize ? length : -1;
}

bool fitsProjectPlc(const BlockIntoProject &request, QString *reason)
{
    const qint64 imageLength = claimedImageLength(request.block);
    QString plcType;
    QString plcVersion;
    if (!getPrjPlcTypeVersion(request.projectPath, plcType, plcVersion)) {
        *reason = projectMessage(request.projectPath,
                                 storeReason(QStringLiteral("cannot read the PLC type")));
        return false;
    }
    const qint64 vAreaSize = getPlcAddrRange(plcType, plcVersion, QStringLiteral("V"));
    if (imageLength <= vAreaSize)
        return true;
    const QString plc = plcVersion.isEmpty() ? plcType : plcType + QLatin1Char(' ') + plcVersion;
    *reason = QStringLiteral("%1: the block's V image has %2 bytes, but the project's PLC %3 has "
                             "%4 bytes of V memory (use --force to decompile it anyway)")
                  .arg(request.blockSource, QString::number(imageLength), plc,
                       QString::number(vAreaSize));
    return false;
}

// Why the decompile refused the block, naming the file at fault: the block
// file when the block itself is at fault, else the project with the store's
// reason (a read-only or busy project, a full disk).
QString refusalMessage(const BlockIntoProject &request, const QString &blockFault)
{
    if (!blockFault.isEmpty())
        return QStringLiteral("%1: %2").arg(request.blockSource, blockFault);
    const QString reason = storeReason(QString());
    if (!reason.isEmpty())
        return QStringLiteral("%1: cannot replace the pages: %2").arg(request.projectPath, reason);
    return QStringLiteral("%1: the block was refused").arg(request.blockSource);
}

} // namespace

bool decompileIntoProject(const BlockIntoProject &request, QString *reason)
{
    if (request.block.isEmpty()) {
        *reason = QStringLiteral("%1: the block is empty (0 bytes); the project is left unchanged")
                      .arg(request.blockSource);
        return false;
    }
    if (!request.force && !fitsProjectPlc(request, reason))
        return false;
    QString blockFault;
    if (decompileProject(request.projectPath, request.block, &blockFault))
        return true;
    *reason = refusalMessage(request, blockFault);
    return false;
}

} // namespace initdat
