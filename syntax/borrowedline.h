// The line checker for a caller that keeps the page text alive and unchanged
// while it reads the parsed line: the line's text then refers to the page's
// characters instead of copies, which spares a copy of every line.
#pragma once

#include "syntax/parsedline.h"

namespace syntax {

// parseLine over `length` characters at `line`; `parsed->text` may refer to
// those characters until the next parse into `parsed`. Take tokens out with
// tokenText (a copy), never a copy of `text` itself.
void parseBorrowedLine(const QChar *line, int length, const SymbolLookup &lookup, int vAreaSize,
                       ParsedLine *parsed);

} // namespace syntax
