#include "workflows/project/symbolname.h"

namespace initdat {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isNameIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
}

bool canStartName(QChar c)
{
    return isAsciiLetter(c) || c == QLatin1Char('_') || isNameIdeograph(c);
}

// Digits are what the page line checker counts as digits (QChar::isDigit).
bool canContinueName(QChar c)
{
    return canStartName(c) || c.isDigit();
}

} // namespace

bool isUsableSymbolName(const QString &name)
{
    if (name.isEmpty() || !canStartName(name.at(0)))
        return false;
    for (int i = 1; i < name.size(); ++i) {
        if (!canContinueName(name.at(i)))
            return false;
    }
    return true;
}

} // namespace initdat
