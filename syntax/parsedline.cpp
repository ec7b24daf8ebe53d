#include "syntax/parsedline.h"
#include "syntax/borrowedline.h"

#include "block/blockformat.h"
#include "common/byteorder.h"
#include "syntax/addresssyntax.h"
#include "syntax/errorcodes.h"
#include "syntax/numberliteral.h"
#include "syntax/quotedtext.h"
#include "syntax/realnarrowing.h"
#include "syntax/stringliteral.h"
#include "syntax/tokenpatterns.h"
#include "syntax/valueencoding.h"
#include "syntax/valuesyntax.h"

#include <algorithm>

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
    // Tokens are short: a plain search beats the call of QString::indexOf.
    const QChar *begin = token.constData();
    const QChar *end = begin + token.size();
    const QChar *colon = std::find(begin, end, QLatin1Char(':'));
    if (colon != end)
        token.truncate(int(colon - begin));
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

// Keeps the spans that reach into [begin, end), cut to it and counted from
// `begin`.
void clipSpans(QVector<TokenSpan> &spans, int begin, int end)
{
    int kept = 0;
    for (const TokenSpan &span : qAsConst(spans)) {
        const int first = std::max(span.start, begin);
        const int last = std::min(span.start + span.length, end);
        if (last > first)
            spans[kept++] = TokenSpan{first - begin, last - first};
    }
    spans.resize(kept);
}

// The characters the token split acts on: quotes, the comment's slash and
// the cuts between tokens.
bool splitsTokens(ushort c)
{
    return c == '"' || c == '\'' || c == '/' || c == ' ' || c == ',' || c == '\t';
}

// The line without its comment, trimmed of white space as simplify does and
// with its tabs as blanks, where it starts in the line, and its tokens: one
// walk finds the comment and the cuts between tokens (blanks, tabs and commas
// outside quoted text). Quoted text is the same whether the walk sees the
// whole line or the text before the comment, since a quote that closes
// beyond the comment would have hidden it.
void cutText(const QChar *s, int n, bool borrow, ParsedLine *parsed)
{
    QVector<TokenSpan> &spans = parsed->tokens;
    int commentAt = n;
    int start = 0;
    const auto cutBefore = [&](int end) {
        if (end > start)
            spans.append(TokenSpan{start, end - start});
        start = end + 1;
    };
    // A tab anywhere before the comment, quoted or not, even one the trim
    // drops: the text is then a copy with blanks for tabs.
    bool tabs = false;
    scanQuotedTextFor(
        s, n, splitsTokens,
        [&](int first, int last) {
            tabs = tabs || std::find(s + first, s + last, QLatin1Char('\t')) != s + last;
            return true;
        },
        [&](int i) {
            const ushort c = s[i].unicode();
            if (c == '/' && i + 1 < n && s[i + 1].unicode() == '/') {
                commentAt = i;
                return false;
            }
            if (c == ' ' || c == ',' || c == '\t') {
                tabs = tabs || c == '\t';
                cutBefore(i);
            }
            return true;
        });
    cutBefore(commentAt);
    int end = commentAt;
    int begin = 0;
    while (begin < end && s[begin].isSpace())
        ++begin;
    while (end > begin && s[end - 1].isSpace())
        --end;
    if (borrow && !tabs) {
        parsed->text.setRawData(s + begin, end - begin);
    } else {
        assign(parsed->text, s + begin, end - begin);
        std::replace(parsed->text.begin(), parsed->text.end(), QLatin1Char('\t'), QLatin1Char(' '));
    }
    parsed->textOffset = end > begin ? begin : 0;
    clipSpans(spans, begin, end);
}

bool parseAddress(const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    const TokenSpan span = parsed->tokens.at(0);
    QString &address = parsed->address;
    // Always a copy: the symbol lookup is the host's and may keep the name.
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
    const double wide = value.text.toDouble(&ok);
    quint32 bits = 0;
    if (!ok || !syntax::narrowsToSingleBits(wide, &bits))
        return InitDatErrWrongSize;
    value.bytes.resize(4);
    common::putBigEndian(bits, 4, reinterpret_cast<uchar *>(value.bytes.data()));
    value.tag = blockformat::TagReal;
    value.stringLength = 0;
    return InitDatOk;
}

// A quick reading that has not decided, so the general one must.
constexpr int undecided = stringliteral::general;

// An integer literal (decimal, binary or hexadecimal, ASCII digits) checked
// and encoded from the token itself; `undecided` for any other token.
int checkAndEncodeInteger(ParsedValue &value, const QChar *s, int n, int widthCode, bool keepText)
{
    uchar bytes[4];
    int count = 0;
    const numberliteral::Result read =
        numberliteral::checkAndEncodeInteger(s, n, widthCode, bytes, &count, &value.tag);
    if (read == numberliteral::General)
        return undecided;
    if (keepText)
        assign(value.text, s, n);
    if (read == numberliteral::DoesNotFit)
        return InitDatErrWrongSize;
    value.bytes.resize(count);
    std::copy(bytes, bytes + count, value.bytes.data());
    value.stringLength = 0;
    return InitDatOk;
}

// The general check and encoding of a number or string literal held in
// `value.text`.
int checkAndEncodeText(ParsedValue &value, int widthCode, bool isNumber)
{
    if (isNumber) {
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

// Checks and encodes the literal token s[0..n). The common forms (integers,
// strings of ASCII characters) are read once from the token itself; the rest
// goes through the general check on a copy of the token. `keepText` asks for
// `value.text` in every case.
int checkAndEncode(ParsedValue &value, const QChar *s, int n, int widthCode, bool isNumber,
                   bool keepText)
{
    int result = undecided;
    if (isNumber) {
        uchar bytes[4];
        int count = 0;
        const numberliteral::Result fast =
            numberliteral::checkAndEncode(s, n, widthCode, bytes, &count, &value.tag);
        if (fast == numberliteral::DoesNotFit)
            result = InitDatErrWrongSize;
        if (fast == numberliteral::Fits) {
            value.bytes.resize(count);
            std::copy(bytes, bytes + count, value.bytes.data());
            value.stringLength = 0;
            result = InitDatOk;
        }
    } else if (!keepText) {
        // The normal form of the text is not needed, only the bytes.
        result = stringliteral::checkAndEncode(s, n, widthCode, &value.bytes, &value.tag,
                                               &value.stringLength);
    }
    if (result == undecided || keepText)
        assign(value.text, s, n);
    if (result == undecided)
        result = checkAndEncodeText(value, widthCode, isNumber);
    return result;
}

ParsedValue takeSpare(ParsedLine *parsed)
{
    if (parsed->spareValues.isEmpty())
        return ParsedValue();
    ParsedValue value = std::move(parsed->spareValues.last());
    parsed->spareValues.removeLast();
    return value;
}

// The record for the next value of the line: one the previous line left in
// place, else a spare one. `*kept` counts the values that passed.
ParsedValue &nextValue(ParsedLine *parsed, int kept)
{
    if (kept == parsed->values.size())
        parsed->values.append(takeSpare(parsed));
    return parsed->values[kept];
}

bool parseValue(const SymbolLookup &lookup, int index, ParsedLine *parsed, int *kept)
{
    const TokenSpan span = parsed->tokens.at(index);
    const QChar *token = parsed->text.constData() + span.start;
    ParsedValue &value = nextValue(parsed, *kept);
    int result =
        checkAndEncodeInteger(value, token, span.length, parsed->widthCode, parsed->keepValueTexts);
    if (result == undecided) {
        bool isNumber = isNumberToken(token, span.length);
        if (isNumber || isStringToken(token, span.length)) {
            result = checkAndEncode(value, token, span.length, parsed->widthCode, isNumber,
                                    parsed->keepValueTexts);
        } else {
            assign(value.text, token, span.length);
            result = resolveSymbol(lookup, value.text, &isNumber);
            if (result == InitDatOk) {
                // The text the symbol stands for, read like a literal.
                const QString standsFor = value.text;
                result = checkAndEncode(value, standsFor.constData(), standsFor.size(),
                                        parsed->widthCode, isNumber, parsed->keepValueTexts);
            }
        }
    }
    if (result != InitDatOk)
        return fail(parsed, index, result);
    ++*kept;
    return true;
}

// Keeps the records beyond the values of this line for reuse: parsing line
// after line into one ParsedLine reuses their storage, and only the
// difference in value counts moves between the two lists.
void keepSpares(ParsedLine *parsed, int kept)
{
    while (parsed->values.size() > kept) {
        parsed->spareValues.append(std::move(parsed->values.last()));
        parsed->values.removeLast();
    }
}

void parseTokens(const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed, int *kept)
{
    if (!parsed->hasText || parsed->tokens.isEmpty() || !parseAddress(lookup, vAreaSize, parsed))
        return;
    const int count = parsed->tokens.size();
    for (int i = 1; i < count; ++i) {
        if (!parseValue(lookup, i, parsed, kept))
            return;
    }
}

// Both entry points: `borrow` lets the line's text and address refer to the
// characters at `line` instead of copies of them.
void parse(const QChar *line, int length, const SymbolLookup &lookup, int vAreaSize, bool borrow,
           ParsedLine *parsed)
{
    parsed->code = InitDatOk;
    parsed->failedToken = -1;
    parsed->tokens.clear();
    // Emptied, not released: the next address is copied into its storage.
    parsed->address.resize(0);
    parsed->widthCode = InitDatByte;
    parsed->startAddress = 0;
    cutText(line, length, borrow, parsed);
    parsed->hasText = !parsed->text.isEmpty();
    int kept = 0;
    parseTokens(lookup, vAreaSize, parsed, &kept);
    keepSpares(parsed, kept);
}

} // namespace

void parseLine(const QChar *line, int length, const SymbolLookup &lookup, int vAreaSize,
               ParsedLine *parsed)
{
    parse(line, length, lookup, vAreaSize, false, parsed);
}

void parseBorrowedLine(const QChar *line, int length, const SymbolLookup &lookup, int vAreaSize,
                       ParsedLine *parsed)
{
    parse(line, length, lookup, vAreaSize, true, parsed);
}

void parseLine(const QString &line, const SymbolLookup &lookup, int vAreaSize, ParsedLine *parsed)
{
    parseLine(line.constData(), line.size(), lookup, vAreaSize, parsed);
}

} // namespace syntax
