// Names in a line of text output, such as a table row: a name read from a
// block may hold any character, and a line feed in it would start a row of
// its own.
#pragma once

#include <QString>

namespace cli {

// A backslash becomes \\, a line feed, tab or carriage return \n, \t or \r,
// any other control character \xHH, and a line or paragraph separator
// \uHHHH (as 'info' lists page names). Other characters stay as stored.
QString oneLineName(const QString &name);

} // namespace cli
