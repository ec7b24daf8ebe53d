// What the machine-readable reports say about the line of a diagnostic
// beyond the compile's own values: the column in UTF-8 bytes, the page file
// as a relative URI, and a fingerprint that stays put when lines move.
#pragma once

#include "common/initdatexport.h"

#include <QString>

namespace initdat {

// Line `line` (1-based) of a page text whose lines are separated by line
// feeds; empty when the text has no such line.
INITDATBLK_EXPORT QString pageLine(const QString &text, int line);

// The 1-based column in UTF-8 bytes of the 1-based column `column` counted in
// UTF-16 code units of `lineText` (the compile's unit). Columns beyond the
// end of the line keep their distance from it.
INITDATBLK_EXPORT int byteColumn(const QString &lineText, int column);

// The error number that the message carries ("ERROR 2772:..." gives 2772);
// 0 when the message has none.
INITDATBLK_EXPORT int errorNumber(const QString &message);

// "ERROR2772": the stable rule name of an error number.
INITDATBLK_EXPORT QString ruleId(int errorNumber);

// A fingerprint of one diagnostic that a re-run gives again while the line's
// text stays, wherever the line moves: a hash of the rule, the file, the
// line's text without surrounding blanks and the number of earlier identical
// diagnostics (so that two equal lines with the same error stay two).
INITDATBLK_EXPORT QString lineFingerprint(const QString &rule, const QString &file,
                                          const QString &lineText, int occurrence);

// `path` as a relative URI reference: relative to the current directory when
// absolute, '/' separated, every byte outside the unreserved set and '/'
// percent-encoded.
INITDATBLK_EXPORT QString relativeUri(const QString &path);

} // namespace initdat
