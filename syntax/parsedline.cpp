#include "syntax/parsedline.h"

#include "block/blockformat.h"
#include "syntax/addresssyntax.h"
#include "syntax/errorcodes.h"
#include "syntax/numberliteral.h"
#include "syntax/tokenpatterns.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <cstring>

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

// Overwrites `out` with n characters at s, reusing its storage.
void assign(QString &out, const QChar *s, int n)
{
    out.resize(n);
    std::copy(s, s + n, out.data());
}

// The line without its comment, trimmed of white space as simplify does and
// with its tabs as blanks, and where it starts in the line.
void cutText(const QChar *s, int n, ParsedLine *parsed)
{
    const int commentAt = commentPosition(s, n);
    int end = commentAt < 0 ? n : commentAt;
    int begin = 0;
    while (begin < end && s[begin].isSpace())
        ++begin;
    while (end > begin && s[end - 1].isSpace())
        --end;
    assign(parsed->text, s + begin, end - begin);
    QChar *t = parsed->text.data();
    for (int i = 0; i < end - begin; ++i) {
        if (t[i] == QLatin1Char('\t'))
            t[i] = QLatin1Char(' ');
    }
    parsed->textOffset = end > begin ? begin : 0;
}

bool parseAddress(const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    const TokenSpan span = parsed->tokens.at(0);
    QString &address = parsed->address;
    assign(address, parsed->text.constData() + span.start, span.length);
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
    return true;
}

// The symbol a value token names, replaced by the text it stands for.
int resolveSymbol(const SymbolLookup &lookup, QString &value, bool *isNumber)
{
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

// A real at a double-word address: the one conversion both checks it (a
// value beyond single precision, or one that would be stored as zero, does
// not convert) and gives its bits.
bool isRealAtDoubleWord(const QString &text, int widthCode)
{
    if (widthCode == InitDatByte || widthCode == InitDatWord)
        return false;
    return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('E')) ||
           text.contains(QLatin1Char('e'));
}

int encodeReal(ParsedValue &value)
{
    bool ok = false;
    const float real = value.text.toFloat(&ok);
    if (!ok)
        return InitDatErrWrongSize;
    quint32 bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    value.bytes.resize(4);
    for (int i = 0; i < 4; ++i)
        value.bytes[i] = char(bits >> (24 - 8 * i));
    value.tag = blockformat::TagReal;
    value.stringLength = 0;
    return InitDatOk;
}

// Checks and encodes a number or string literal held in `value.text`.
int checkAndEncode(ParsedValue &value, int widthCode, bool isNumber)
{
    if (isNumber) {
        uchar bytes[4];
        int count = 0;
        const numberliteral::Result fast = numberliteral::checkAndEncode(
            value.text.constData(), value.text.size(), widthCode, bytes, &count, &value.tag);
        if (fast == numberliteral::DoesNotFit)
            return InitDatErrWrongSize;
        if (fast == numberliteral::Fits) {
            value.bytes.resize(count);
            std::copy(bytes, bytes + count, value.bytes.data());
            value.stringLength = 0;
            return InitDatOk;
        }
        if (isRealAtDoubleWord(value.text, widthCode))
            return encodeReal(value);
        if (!isValidDigital(value.text, widthCode))
            return InitDatErrWrongSize;
    } else {
        const int result = isValidStringInitDatBlk(value.text, widthCode);
        if (result != InitDatOk)
            return result;
    }
    char tag = 0;
    value.bytes = valueencoding::encode(value.text, widthCode, tag, value.stringLength);
    value.tag = quint8(tag);
    return InitDatOk;
}

ParsedValue takeSpare(ParsedLine *parsed)
{
    if (parsed->spareValues.isEmpty())
        return ParsedValue();
    ParsedValue value = std::move(parsed->spareValues.last());
    parsed->spareValues.removeLast();
    return value;
}

bool parseValue(const SymbolLookup &lookup, int index, ParsedLine *parsed)
{
    const TokenSpan span = parsed->tokens.at(index);
    const QChar *token = parsed->text.constData() + span.start;
    ParsedValue value = takeSpare(parsed);
    assign(value.text, token, span.length);
    bool isNumber = isNumberToken(token, span.length);
    int result = InitDatOk;
    if (!isNumber && !isStringToken(token, span.length))
        result = resolveSymbol(lookup, value.text, &isNumber);
    if (result == InitDatOk)
        result = checkAndEncode(value, parsed->widthCode, isNumber);
    if (result != InitDatOk) {
        parsed->spareValues.append(std::move(value));
        return fail(parsed, index, result);
    }
    parsed->values.append(std::move(value));
    return true;
}

// Keeps the value records of the previous line for reuse.
void recycleValues(ParsedLine *parsed)
{
    for (ParsedValue &value : parsed->values)
        parsed->spareValues.append(std::move(value));
    parsed->values.clear();
}

} // namespace

void parseLine(const QChar *line, int length, const SymbolLookup &lookup, int vAreaSize,
               ParsedLine *parsed)
{
    parsed->code = InitDatOk;
    parsed->failedToken = -1;
    parsed->tokens.clear();
    recycleValues(parsed);
    parsed->address.clear();
    parsed->widthCode = InitDatByte;
    parsed->startAddress = 0;
    cutText(line, length, parsed);
    parsed->hasText = !parsed->text.isEmpty();
    if (!parsed->hasText)
        return;
    splitTokenSpans(parsed->text.constData(), parsed->text.size(), &parsed->tokens);
    if (parsed->tokens.isEmpty() || !parseAddress(lookup, vAreaSize, parsed))
        return;
    const int count = parsed->tokens.size();
    for (int i = 1; i < count; ++i) {
        if (!parseValue(lookup, i, parsed))
            return;
    }
}

void parseLine(const QString &line, const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    parseLine(line.constData(), line.size(), lookup, vAreaSize, parsed);
}

} // namespace syntax
