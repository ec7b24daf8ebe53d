// What the features share about one line of a page: its tokens as the line
// checker sees them, where each lies in the line, which token a position is
// in, and whether a token names a global symbol.
#pragma once

#include "lsp/analysis/pagelines.h"
#include "lsp/analysis/projectanalysis.h"

#include "syntax/parsedline.h"

#include <QHash>
#include <QString>

namespace lsp {

// The symbol a token names: the token up to its first colon, as the line
// checker looks it up; empty when that is not of symbol name form.
QString symbolNameOf(const QString &token);

// The global symbols of an analysis by name (index into analysis.symbols).
QHash<QString, int> symbolsByName(const ProjectAnalysis &analysis);

// One line of a page, parsed with its value texts, and the token under a
// position of it.
struct LineContext {
    QString text;              // the line as in the compile text, without '\n'
    syntax::ParsedLine parsed; // parsed with the analysis's lookup and V size
    int token = -1;            // index of the token the position touches, or -1
    int character = 0;         // the position in compile characters

    // 0-based compile characters of token `index` in the line.
    int tokenStart(int index) const { return parsed.column(index) - 1; }
    int tokenEnd(int index) const { return tokenStart(index) + parsed.tokens.at(index).length; }
};

// Parses line `line` (0-based) of page `page`; `editorCharacter` picks the
// token (a position at a token's end still touches it). False when there is
// no such page or line.
bool lineContextAt(const ProjectAnalysis &analysis, int page, int line, int editorCharacter,
                   LineContext *context);

// The tokens of the line s[0..n) as the line checker cuts them (tabs count
// as blanks, the comment is cut off, white space around is trimmed), in
// characters of the line; `*comment` is where the comment starts, or -1.
void lineTokenSpans(const QChar *s, int n, QVector<TokenSpan> *spans, int *comment);

// "VB10", "VW10" or "VD10" for a width code and byte offset.
QString addressText(int widthCode, int offset);
// "VB10..VB13", or "VB10" for at most one byte.
QString byteRangeText(int first, int size);
// Bytes of a width code: 1, 2 or 4.
int widthBytes(int widthCode);

} // namespace lsp
