// The canonical layout of page text: each line as the decompiler writes it,
// the address at column 1, four blanks, the values separated by ", ", and a
// comment one blank after them. Only the blanks, tabs and commas between
// tokens change; every token stays exactly as written, so the formatted text
// compiles to the same block and gives the same errors on the same lines.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// One line in the canonical layout: the first token (address or symbol),
// then, when there are values, four blanks and the values joined by ", ";
// then, when there is a comment, one blank and the comment from "//" on with
// its trailing blanks and tabs removed. A line with only a comment starts
// with "//"; a line without tokens or comment becomes empty. A carriage
// return that ends the line stays at its end.
//
// The result is used only when the compile cuts it into exactly the tokens
// of `line` and it holds the same comment text; otherwise `line` comes back
// unchanged. A `line` holding line feeds is formatted as formatPageText does.
[[nodiscard]] INITDATBLK_EXPORT QString formatPageLine(const QString &line);

// Every line of a page text (lines separated by line feeds) formatted as by
// formatPageLine: the same number of lines, a final line feed kept or not as
// it was. A leading byte order mark stays in front; the line after it is
// formatted only when the tokens are the same whether a reader drops the mark
// or keeps it.
[[nodiscard]] INITDATBLK_EXPORT QString formatPageText(const QString &text);

} // namespace initdat
