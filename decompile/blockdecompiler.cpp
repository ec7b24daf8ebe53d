#include "compiler/initdatblkcompiler.h"

// Placeholder until the block decompiler lands.
bool InitDatBlkCompiler::decompileBlock(const QString &, const QByteArray &)
{
    return false;
}
