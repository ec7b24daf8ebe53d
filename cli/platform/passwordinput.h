// Reading a page password from standard input, never from the command line
// where other users of the machine could see it.
#pragma once

#include <QString>

namespace cli {

// Reads one line from standard input without its line feed or carriage
// return. On a terminal, `prompt` goes to standard error and the typed
// characters are not echoed. False with a reason in `error` when nothing
// could be read, the line is too long or it is not valid UTF-8.
[[nodiscard]] bool readSecretLine(const QString &prompt, QString *line, QString *error);

} // namespace cli
