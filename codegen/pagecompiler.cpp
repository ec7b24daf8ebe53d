#include "compiler/initdatblkcompiler.h"

// Placeholder until the page compiler lands.
bool InitDatBlkCompiler::compileBlock(const QString &, QByteArray &block, ErrorShowListWidget *,
                                      int &, int &reserved)
{
    reserved = 0;
    block.clear();
    return false;
}
