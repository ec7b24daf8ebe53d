#include "syntax/parsedline.h"

#include "syntax/addresssyntax.h"
#include "syntax/errorcodes.h"
#include "syntax/tokenpatterns.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <prjconvert.h>

namespace syntax {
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

int lookUp(const SymbolLookup &lookup, QString &name, QString *standsFor)
{
    return lookup ? lookup(name, standsFor) : symbolNotFound;
}

bool fail(ParsedLine *parsed, int token, int code)
{
    parsed->code = code;
    parsed->failedToken = token;
    return false;
}

// The line without its comment, tabs replaced and trimmed, with its offset.
void cutText(const QString &line, ParsedLine *parsed)
{
    const int commentAt = findCommentPosition(line);
    const QString raw = replaceTabWithSpace(commentAt < 0 ? line : line.left(commentAt));
    parsed->text = simplify(raw);
    int offset = 0;
    while (offset < raw.size() && raw.at(offset).isSpace())
        ++offset;
    parsed->textOffset = parsed->text.isEmpty() ? 0 : offset;
}

bool parseAddress(const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    QString address = parsed->tokenText(0);
    cutAtColon(address);
    if (!isSymbolNameToken(address))
        return fail(parsed, 0, InitDatErrSyntax);
    // A name that looks like an address is still looked up first: a symbol
    // may shadow it.
    QString standsFor;
    const int answer = lookUp(lookup, address, &standsFor);
    if (rejectsAddress(answer))
        return fail(parsed, 0, InitDatErrUndefinedSymbol);
    if (answer == symbolFound)
        address = standsFor;
    const int result = checkAddress(address, vAreaSize, &parsed->widthCode, &parsed->startAddress);
    if (result != InitDatOk)
        return fail(parsed, 0, result);
    parsed->address = address;
    return true;
}

// A value token, or the text of the symbol standing for one, with its kind.
int resolveValue(const SymbolLookup &lookup, QString &value, bool *isNumber)
{
    *isNumber = isNumberToken(value);
    if (*isNumber || isStringToken(value))
        return InitDatOk;
    cutAtColon(value);
    if (!isSymbolNameToken(value))
        return InitDatErrSyntax;
    QString standsFor;
    if (lookUp(lookup, value, &standsFor) != symbolFound)
        return InitDatErrUndefinedSymbol;
    value = standsFor;
    *isNumber = isNumberToken(value);
    if (!*isNumber && !isStringToken(value))
        return InitDatErrSyntax;
    return InitDatOk;
}

bool parseValue(const SymbolLookup &lookup, int index, ParsedLine *parsed)
{
    ParsedValue value;
    value.text = parsed->tokenText(index);
    bool isNumber = false;
    int result = resolveValue(lookup, value.text, &isNumber);
    if (result == InitDatOk && isNumber && !isValidDigital(value.text, parsed->widthCode))
        result = InitDatErrWrongSize;
    if (result == InitDatOk && !isNumber)
        result = isValidStringInitDatBlk(value.text, parsed->widthCode);
    if (result != InitDatOk)
        return fail(parsed, index, result);
    char tag = 0;
    unsigned char stringLength = 0;
    value.bytes = valueencoding::encode(value.text, parsed->widthCode, tag, stringLength);
    value.tag = quint8(tag);
    value.stringLength = stringLength;
    parsed->values.append(value);
    return true;
}

} // namespace

void parseLine(const QString &line, const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    parsed->code = InitDatOk;
    parsed->failedToken = -1;
    parsed->tokens.clear();
    parsed->values.clear();
    parsed->address.clear();
    parsed->widthCode = InitDatByte;
    parsed->startAddress = 0;
    cutText(line, parsed);
    parsed->hasText = !parsed->text.isEmpty();
    if (!parsed->hasText)
        return;
    splitTokenSpans(parsed->text.constData(), parsed->text.size(), &parsed->tokens);
    if (parsed->tokens.isEmpty() || !parseAddress(lookup, vAreaSize, parsed))
        return;
    const int count = parsed->tokens.size();
    parsed->values.reserve(count - 1);
    for (int i = 1; i < count; ++i) {
        if (!parseValue(lookup, i, parsed))
            return;
    }
}

} // namespace syntax
