#include "compiler/initdatblkcompiler.h"

// Placeholder until value encoding lands.
QByteArray InitDatBlkCompiler::converData(QString, int, char &typeTag, unsigned char &stringLength)
{
    typeTag = 0;
    stringLength = 0;
    return QByteArray();
}
