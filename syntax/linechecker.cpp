#include "compiler/initdatblkcompiler.h"
#include "compiler/errorcodes.h"

// Placeholder until the line checker lands.
int InitDatBlkCompiler::checkLine(const QString &, QStringList &)
{
    return InitDatErrSyntax;
}

int InitDatBlkCompiler::getAddrFlag(const QString &)
{
    return InitDatByte;
}
