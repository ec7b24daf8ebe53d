#include "compiler/errorcodes.h"
#include "compiler/initdatblkcompiler.h"
#include "syntax/addresssyntax.h"
#include "syntax/linetokenizer.h"
#include "syntax/tokenpatterns.h"
#include "syntax/valuesyntax.h"

#include <prjconvert.h>
#include <prjsymboloperator.h>

namespace {

// Answers of the symbol lookup that reject a first token outright.
bool rejectsAddress(int answer)
{
    return answer == 1 || answer == 2 || answer == 6;
}

// A name is looked up without anything from its first colon on.
void cutAtColon(QString &token)
{
    const int colon = token.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        token.truncate(colon);
}

} // namespace

int InitDatBlkCompiler::checkLine(const QString &line, QStringList &tokens)
{
    const int commentAt = findCommentPosition(line);
    const QString text = simplify(replaceTabWithSpace(commentAt < 0 ? line : line.left(commentAt)));
    if (text.isEmpty())
        return InitDatOk;
    tokens = splitStr(text);
    if (tokens.isEmpty())
        return InitDatOk;

    // One record for every lookup of the line; only its text is read.
    Symbol symbol;
    int unused = 0;
    // Without a symbol table no name is a symbol.
    auto lookUp = [&](QString &name) {
        return symbolOperator ? symbolOperator->specStrIsSymNameOrAddr(name, unused, symbol)
                              : int(PrjSymbolOperator::NotASymbol);
    };

    QString address = tokens.at(0);
    cutAtColon(address);
    if (!isSymbolNameToken(address))
        return InitDatErrSyntax;
    // A name that looks like an address is still looked up first: a symbol
    // may shadow it.
    const int answer = lookUp(address);
    if (rejectsAddress(answer))
        return InitDatErrUndefinedSymbol;
    if (answer == PrjSymbolOperator::GlobalSymbol)
        address = symbol.text;
    int widthCode = InitDatByte;
    const int addressResult = isValidAddr(address, vAreaSize, widthCode);
    if (addressResult != InitDatOk)
        return addressResult;
    tokens[0] = address;

    const int count = tokens.size();
    for (int i = 1; i < count; ++i) {
        QString value = tokens.at(i);
        bool isNumber = isNumberToken(value);
        bool isString = !isNumber && isStringToken(value);
        if (!isNumber && !isString) {
            cutAtColon(value);
            if (!isSymbolNameToken(value))
                return InitDatErrSyntax;
            if (lookUp(value) != PrjSymbolOperator::GlobalSymbol)
                return InitDatErrUndefinedSymbol;
            value = symbol.text;
            isNumber = isNumberToken(value);
            isString = !isNumber && isStringToken(value);
            if (!isNumber && !isString)
                return InitDatErrSyntax;
        }
        if (isNumber) {
            if (!isValidDigital(value, widthCode))
                return InitDatErrWrongSize;
        } else {
            const int stringResult = isValidStringInitDatBlk(value, widthCode);
            if (stringResult != InitDatOk)
                return stringResult;
        }
        tokens[i] = value;
    }
    return InitDatOk;
}
