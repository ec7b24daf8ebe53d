#include "cli/commands.h"

// Placeholder until block listing lands.
int runDump(const QStringList &)
{
    return 2;
}
