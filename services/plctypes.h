// PLC types known to the programming environment and their memory areas.
#pragma once

#include "prjservices_global.h"

#include <QString>
#include <QStringList>

// Byte count of the memory area `area` ("V") of a PLC type and version; 0 for
// an unknown type or area. The type "GENERIC" takes its V size from the
// version text, a decimal byte count.
PRJSERVICES_EXPORT unsigned int getPlcAddrRange(const QString &plcType, const QString &plcVersion,
                                                const QString &area);
// Names of the built-in PLC types, for help texts.
PRJSERVICES_EXPORT QStringList knownPlcTypes();
