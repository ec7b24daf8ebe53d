#include "workflows/project/symbolname.h"

#include "compiler/initdatblk.h"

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

bool isUsableSymbolText(const QString &text, int vAreaSize)
{
    int widthCode = 0;
    if (isValidAddr(text, vAreaSize, widthCode) == 0)
        return true;
    // A string literal is quoted with ' or " at both ends; anything else
    // can only be a number.
    const bool quoted = text.size() >= 2 && text.back() == text.front() &&
                        (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"'));
    for (int width = 0; width <= 2; ++width) {
        QString literal = text;
        if (quoted ? isValidStringInitDatBlk(literal, width) == 0 : isValidDigital(text, width))
            return true;
    }
    return false;
}

} // namespace initdat
