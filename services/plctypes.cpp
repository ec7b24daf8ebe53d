#include "plctypes.h"

unsigned int getPlcAddrRange(const QString &, const QString &, const QString &) { return 0; }
QStringList knownPlcTypes() { return {}; }
