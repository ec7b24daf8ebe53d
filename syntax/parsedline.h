// The line checker: one line of page text is cut at its comment, split into
// tokens, its address (or the global symbol standing for one) is checked,
// and each value (or symbol standing for one) is checked and encoded, all in
// one pass over the line. The parsed line keeps what placement needs: width,
// start address and every value with the text it keeps and its bytes.
#pragma once

#include "common/initdatexport.h"
#include "syntax/linetokenizer.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace syntax {

// Answers of a symbol lookup that the line checker tells apart.
constexpr int symbolNotFound = 0;
constexpr int symbolFound = 9;

// Looks `name` up among the global symbols. The answer alone decides:
// symbolFound when `name` names a global symbol, `*standsFor` then holding the
// text it stands for. For the first token of a line 1, 2 and 6 reject it and
// any other answer lets `name`, as the call leaves it, be checked as an
// address; for a further token every answer but symbolFound rejects it.
using SymbolLookup = std::function<int(QString &name, QString *standsFor)>;

struct ParsedValue {
    QString text;     // as it stands after the check: a number as written, a
                      // string in normal form, a symbol replaced by its text
                      // (for a literal only when the line keeps value texts)
    QByteArray bytes; // what it places in V memory from its first address on
    quint8 tag = 0;   // value type tag
    quint8 stringLength = 0;
};

} // namespace syntax

// Qt's containers may move a parsed value with memcpy: its members are.
Q_DECLARE_TYPEINFO(syntax::ParsedValue, Q_MOVABLE_TYPE);

namespace syntax {

struct ParsedLine {
    int code = 0;                // 0, or the error code of the first token that failed
    bool hasText = false;        // false: the line is empty or holds only a comment
    QString text;                // the line without comment, tabs as blanks, trimmed
    int textOffset = 0;          // where `text` starts in the line
    QVector<TokenSpan> tokens;   // the tokens of `text`, address first
    int failedToken = -1;        // index in `tokens` of the token that failed, or -1
    QString address;             // the checked address (symbol replaced) once addressPassed()
    int widthCode = 0;           // 0 byte, 1 word, 2 double word
    qint64 startAddress = 0;     // the address's byte offset
    QVector<ParsedValue> values; // the values that passed; value k is token k + 1
    // False: a value's `text` is left empty where the value is a literal
    // (placement needs only its bytes), which spares a copy of every token.
    bool keepValueTexts = true;
    // Value records of earlier lines kept for reuse, so that parsing line
    // after line into one ParsedLine reuses their storage.
    QVector<ParsedValue> spareValues;

    // A line that places values (or has an address without values).
    bool hasData() const { return code == 0 && !tokens.isEmpty(); }
    bool addressPassed() const { return code == 0 || failedToken > 0; }
    // 1-based column of token `index` in the line (tabs count as one).
    int column(int index) const { return textOffset + tokens.at(index).start + 1; }
    // A copy of its own: `text` may refer to characters the caller owns.
    QString tokenText(int index) const
    {
        return QString(text.constData() + tokens.at(index).start, tokens.at(index).length);
    }
};

// Parses one line (as cut from the page text at its line feeds) for a V
// memory of `vAreaSize` bytes. `lookup` may be empty: then no name is a symbol.
INITDATBLK_EXPORT void parseLine(const QString &line, const SymbolLookup &lookup, int vAreaSize,
                                 ParsedLine *parsed);
// The same over `length` characters at `line`.
INITDATBLK_EXPORT void parseLine(const QChar *line, int length, const SymbolLookup &lookup,
                                 int vAreaSize, ParsedLine *parsed);

} // namespace syntax
