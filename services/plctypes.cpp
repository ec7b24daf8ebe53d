// The PLC types that projects name and the size of their V memory.
#include "plctypes.h"

namespace {

struct PlcType {
    const char *name;
    unsigned int vBytes;
};

// Built-in types; the version does not change their V size.
const PlcType kPlcTypes[] = {
    {"BASIC", 2048},
    {"STANDARD", 10240},
    {"EXTENDED", 20480},
    {"LARGE", 65536},
};

const char kGeneric[] = "GENERIC";

} // namespace

unsigned int getPlcAddrRange(const QString &plcType, const QString &plcVersion, const QString &area)
{
    if (area.compare(QLatin1String("V"), Qt::CaseInsensitive) != 0)
        return 0;
    if (plcType.compare(QLatin1String(kGeneric), Qt::CaseInsensitive) == 0) {
        // The version is the byte count itself, decimal digits only.
        const QString digits = plcVersion.trimmed();
        if (digits.isEmpty())
            return 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
        }
        bool ok = false;
        const unsigned int bytes = digits.toUInt(&ok, 10);
        return ok ? bytes : 0;
    }
    for (const PlcType &type : kPlcTypes) {
        if (plcType.compare(QLatin1String(type.name), Qt::CaseInsensitive) == 0)
            return type.vBytes;
    }
    return 0;
}

QStringList knownPlcTypes()
{
    QStringList names;
    for (const PlcType &type : kPlcTypes)
        names.append(QLatin1String(type.name));
    names.append(QLatin1String(kGeneric));
    return names;
}
